/*
 * Table checks of two functions without state: timerText cuts off fractions of a second, and
 * addCoins stops at the limits of int32_t.
 */
#include "flow/GamePlayControl.h"
#include "progress/Progress.h"

#include <gtest/gtest.h>
#include <limits>

TEST(GamePlayControl, TimerShowsWholeMinutesAndSeconds) {
    // 125.5 s is 2 minutes and 5.5 s, shown as 02:05. Minutes never turn into hours, so 6000 s
    // takes three digits.
    const std::pair<float, const char*> cases[] = {{125.5f, "02:05"}, {59.9f, "00:59"},  {0.4f, "00:00"},
                                                   {0.0f, "00:00"},   {600.0f, "10:00"}, {6000.0f, "100:00"}};
    for (const auto& [seconds, shown] : cases)
        EXPECT_EQ(GamePlayControl::timerText(seconds), shown) << seconds;
}

TEST(Coins, BalanceSaturatesInsteadOfWrapping) {
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(addCoins(100, 500), 600);
    EXPECT_EQ(addCoins(top - 10, 1000), top);
    EXPECT_EQ(addCoins(top, 1), top);
    // Only the type's limits clamp: a balance may go below zero.
    EXPECT_EQ(addCoins(10, -30), -20);
    EXPECT_EQ(addCoins(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
}
