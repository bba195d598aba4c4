#include "platform/core/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

Log::Log() {
    // Our own logger, not registered with spdlog's global registry.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger_ = std::make_shared<spdlog::logger>("shoreline", std::move(sink));
    logger_->set_pattern("%^[%l]%$ %v");
    // The whole ring's room at once: the pages are only touched as lines arrive.
    lines_.slots_.reserve(captureLimit);
}

Log::~Log() = default;

void Log::info(std::string_view text) {
    write(LogLine::Level::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLine::Level::Warning, text);
}

void Log::write(LogLine::Level level, std::string_view text) {
    if (console_ && level >= consoleLevel_) {
        if (level == LogLine::Level::Warning)
            logger_->warn("{}", text);
        else
            logger_->info("{}", text);
    }
    std::vector<LogLine>& slots = lines_.slots_;
    if (lines_.size_ < slots.size()) {
        // Room left in the ring (after a clear): reuse the slot and its text's room.
        LogLine& slot = slots[(lines_.first_ + lines_.size_) % slots.size()];
        slot.level = level;
        slot.text.assign(text);
        ++lines_.size_;
    } else if (slots.size() < captureLimit) {
        slots.push_back(LogLine{level, std::string(text)});
        ++lines_.size_;
    } else {
        // Full: the oldest line makes way.
        LogLine& slot = slots[lines_.first_];
        slot.level = level;
        slot.text.assign(text);
        lines_.first_ = (lines_.first_ + 1) % slots.size();
        ++dropped_;
    }
}

void Log::clearCapture() {
    // The slots stay, with their texts' room, for the lines to come.
    lines_.first_ = 0;
    lines_.size_ = 0;
    dropped_ = 0;
}
