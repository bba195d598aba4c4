/*
 * Finds a font by name among the faces already made, or loads, bakes and keeps it, with a face of
 * boxes standing in when any step fails.
 */
#include "platform/ui/FontLibrary.h"

#include <fmt/format.h>

#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

std::string FontLibrary::pathOf(std::string_view name) {
    return fmt::format("fonts/{}.ttf", name.empty() ? std::string_view(defaultFont) : name);
}

FontFace& FontLibrary::face(std::string_view name) {
    if (name.empty()) name = defaultFont;
    if (const auto it = faces_.find(name); it != faces_.end()) return *it->second;
    auto face = std::make_unique<FontFace>();
    const std::string relative = pathOf(name);
    std::string bytes, why;
    const bool plainName = name.find('/') == std::string_view::npos && ContentReader::isContentPath(relative);
    // The steps run in order and stop at the first failure; a refused name leaves `why` empty,
    // which selects the fallback wording.
    if (!plainName || !engine().content().readText(relative, bytes, why) || !face->build(bytes, why))
        engine().log.warning(fmt::format("render: font \"{}\" does not load ({}); its text shows as boxes",
                                         name, why.empty() ? "not a plain font name" : why));
    // A failed face is stored too, so later requests neither reload nor warn.
    return *faces_.emplace(std::string(name), std::move(face)).first->second;
}
