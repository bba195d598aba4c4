/*
 * Fills the log's capture past its limit and checks which lines remain, in what order, and how
 * many were dropped. Clearing is tried both on a partly filled ring and on one that has wrapped,
 * since each must start again from an empty, correctly ordered state.
 */
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(Log, CaptureIsARingThatDropsTheOldestLinesAndCountsThem) {
    Log log;
    log.setConsole(false);
    // Cleared before the ring is full: the lines after the clear reuse its first slots, then go on.
    for (int k = 0; k < 5; ++k)
        log.info("early " + std::to_string(k));
    log.clearCapture();
    for (int k = 0; k < 7; ++k)
        log.info("again " + std::to_string(k));
    ASSERT_EQ(log.lines().size(), 7u);
    EXPECT_EQ(log.lines()[4].text, "again 4");
    EXPECT_EQ(log.lines().back().text, "again 6");
    log.clearCapture();

    const std::size_t extra = 3;
    for (std::size_t i = 0; i < Log::captureLimit + extra; ++i)
        log.info("line " + std::to_string(i));
    log.warning("a warning long enough to need a buffer of its own");
    ASSERT_EQ(log.lines().size(), Log::captureLimit);
    EXPECT_EQ(log.dropped(), extra + 1);
    EXPECT_EQ(log.lines().front().text, "line 4");
    EXPECT_EQ(log.lines()[Log::captureLimit - 2].text,
              "line " + std::to_string(Log::captureLimit + extra - 1));
    EXPECT_EQ(log.lines().back().level, LogLine::Level::Warning);
    // Oldest first all the way round, as readers that index from dropped() expect.
    std::size_t i = 4, outOfOrder = 0;
    for (const LogLine& l : log.lines()) {
        // The warning holds the last place and is exempt from the numbering.
        if (l.level == LogLine::Level::Info && l.text != "line " + std::to_string(i)) ++outOfOrder;
        ++i;
    }
    EXPECT_EQ(outOfOrder, 0u);

    log.clearCapture();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.dropped(), 0u);
    log.info("after");
    log.info("the clear");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().front().text, "after");
    EXPECT_EQ(log.lines().back().text, "the clear");
    // Walks the lines by iterator, after the wrap and the clear: "the" occurs in "the clear" but
    // not in "after".
    EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                            [](const LogLine& l) { return l.text.find("the") != std::string::npos; }),
              1);
}
