#include "platform/core/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

Log::Log() {
    // Our own logger, not registered with spdlog's global registry.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger_ = std::make_shared<spdlog::logger>("shoreline", std::move(sink));
    logger_->set_pattern("%^[%l]%$ %v");
}

Log::~Log() = default;

void Log::info(std::string_view text) {
    write(LogLine::Level::Info, text);
}
void Log::warning(std::string_view text) {
    write(LogLine::Level::Warning, text);
}

void Log::write(LogLine::Level level, std::string_view text) {
    if (console_) {
        if (level == LogLine::Level::Warning)
            logger_->warn("{}", text);
        else
            logger_->info("{}", text);
    }
    if (lines_.size() >= captureLimit) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(LogLine{level, std::string(text)});
}

void Log::clearCapture() {
    lines_.clear();
    dropped_ = 0;
}
