#include "missions/TypeWriter.h"

#include "platform/core/ContentCheck.h"

#include "platform/ui/Text.h"

void TypeWriter::describe(Describer& d) {
    d.field("letterPause", letterPause);
    d.field("message", message);
}

std::vector<std::string> TypeWriter::splitCharacters(const std::string& text) {
    std::vector<std::string> out;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = byteAt(i);
        std::size_t length = 1;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // A sequence cut short or with a stray byte in it: the lead byte goes on its own.
        if (length > 1) {
            if (i + length > text.size()) length = 1;
            for (std::size_t k = 1; k < length; ++k)
                if ((byteAt(i + k) & 0xC0) != 0x80) {
                    length = 1;
                    break;
                }
        }
        out.push_back(text.substr(i, length));
        i += length;
    }
    return out;
}

void TypeWriter::onStart() {
    Text* widget = object().get<Text>();
    if (!widget) return;
    message = widget->text;
    widget->text.clear();
    characters_ = splitCharacters(message);
    next_ = 0;
    begun_ = true;
    running_ = true;
    startRoutine(TypeText());
}

void TypeWriter::onEnable() {
    // Shown again after a hide that ended the routine: go on from the next character.
    if (begun_ && !running_ && next_ < characters_.size()) {
        running_ = true;
        startRoutine(TypeText());
    }
}

void TypeWriter::onDisable() {
    // The engine drops this behaviour's routines right after this call.
    running_ = false;
}

Routine TypeWriter::TypeText() {
    while (next_ < characters_.size()) {
        Text* widget = object().get<Text>();
        if (!widget) break;
        widget->text += characters_[next_];
        ++next_;
        co_await nextFrame();
        co_await seconds(letterPause);
    }
    running_ = false;
}

void TypeWriter::checkContent(ContentCheck& check) {
    if (!object().get<Text>()) check.report(*this, "", "no Text on its object to type into");
}
