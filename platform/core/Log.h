// The platform log: ordinary lines and warnings to the console (spdlog), and a capture that tests and the
// scenario runner read line by line.
//
//     engine.log.info("LevelClear");
//     engine.log.warning("scroller: no pages");
//     for (const LogLine& l : engine.log.lines()) ...
//
// The capture keeps the lines written since the last clear in a ring of `captureLimit` lines: beyond it the
// oldest line goes first, counted by dropped() so that readers can tell. The ring's room is taken once, when
// the log is made, and each slot keeps the room of its text, so a game that writes a line every frame
// allocates nothing for it once the ring has gone round (short lines never allocate).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

struct LogLine {
    enum class Level { Info, Warning };
    Level level;
    std::string text;
};

/** The captured lines, oldest first: size(), operator[], front(), back() and iteration. */
class LogLines {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LogLine;
        using difference_type = std::ptrdiff_t;
        using pointer = const LogLine*;
        using reference = const LogLine&;

        const_iterator() = default;
        const_iterator(const LogLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        reference operator*() const { return (*lines_)[i_]; }
        pointer operator->() const { return &(*lines_)[i_]; }
        reference operator[](difference_type n) const { return (*lines_)[i_ + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        const_iterator& operator--() {
            --i_;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator old = *this;
            --i_;
            return old;
        }
        const_iterator& operator+=(difference_type n) {
            i_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            i_ -= static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator operator+(difference_type n) const {
            return const_iterator(lines_, i_ + static_cast<std::size_t>(n));
        }
        const_iterator operator-(difference_type n) const {
            return const_iterator(lines_, i_ - static_cast<std::size_t>(n));
        }
        difference_type operator-(const const_iterator& o) const {
            return static_cast<difference_type>(i_) - static_cast<difference_type>(o.i_);
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }
        bool operator<(const const_iterator& o) const { return i_ < o.i_; }

    private:
        const LogLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /** The i-th line from the oldest kept. */
    const LogLine& operator[](std::size_t i) const { return slots_[(first_ + i) % slots_.size()]; }
    const LogLine& front() const { return (*this)[0]; }
    const LogLine& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size_); }

private:
    friend class Log;
    std::vector<LogLine> slots_; // the ring; grows to its capacity, then wraps
    std::size_t first_ = 0;
    std::size_t size_ = 0;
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
    /** The least level the console shows (all lines unless raised; the player's game shows warnings). */
    void setConsoleLevel(LogLine::Level least) { consoleLevel_ = least; }

    const LogLines& lines() const { return lines_; }
    /** Number of lines dropped from the front of the capture since it was cleared. */
    std::size_t dropped() const { return dropped_; }
    void clearCapture();
    static constexpr std::size_t captureLimit = 100000;

private:
    void write(LogLine::Level level, std::string_view text);

    std::shared_ptr<spdlog::logger> logger_;
    bool console_ = true;
    LogLine::Level consoleLevel_ = LogLine::Level::Info;
    LogLines lines_;
    std::size_t dropped_ = 0;
};
