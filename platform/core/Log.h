// The platform log: ordinary lines and warnings to the console (spdlog), and a capture that tests and the
// scenario runner read line by line.
//
//     engine.log.info("LevelClear");
//     engine.log.warning("scroller: no pages");
//     for (const LogLine& l : engine.log.lines()) ...
//
// The capture keeps every line written since the last clear (it is bounded: the oldest lines go first
// beyond `captureLimit`, counted so that readers can tell).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace spdlog {
class logger;
}

struct LogLine {
    enum class Level { Info, Warning };
    Level level;
    std::string text;
};

class Log {
public:
    Log();
    ~Log();

    void info(std::string_view text);
    void warning(std::string_view text);

    /** Console output on or off (the runner and tests keep it quiet unless asked). */
    void setConsole(bool on) { console_ = on; }
    bool console() const { return console_; }

    const std::deque<LogLine>& lines() const { return lines_; }
    /** Number of lines dropped from the front of the capture since it was cleared. */
    std::size_t dropped() const { return dropped_; }
    void clearCapture();
    static constexpr std::size_t captureLimit = 100000;

private:
    void write(LogLine::Level level, std::string_view text);

    std::shared_ptr<spdlog::logger> logger_;
    bool console_ = true;
    std::deque<LogLine> lines_;
    std::size_t dropped_ = 0;
};
