// Best times and stars: the star rule at its edges, the best kept to the millisecond, and stars that never
// go down.
#include <gtest/gtest.h>

#include <memory>

#include "platform/store/SqliteSettings.h"
#include "progress/BestTimes.h"

TEST(BestTimesTest, StarsAtTheEdgesOfTheLevelsTimes) {
    struct Case {
        float seconds;
        int stars;
    };
    // The second star within 60 s, the third within 40 s: both edges belong to the better count.
    const Case cases[] = {{0.5f, 3}, {40.0f, 3}, {40.01f, 2}, {60.0f, 2}, {60.01f, 1}, {3600.0f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BestTimes::starsFor(c.seconds, 60.0f, 40.0f), c.stars) << c.seconds;
}

TEST(BestTimesTest, TheBestIsKeptAndStarsNeverGoDown) {
    std::unique_ptr<StoredSettings> store = SqliteSettings::open(":memory:");
    BestTimes best(*store);
    EXPECT_EQ(best.bestTime(4), 0.0f);
    EXPECT_EQ(best.bestStars(4), 0);

    BestTimes::Clear first = best.recordClear(4, 35.25f, 60.0f, 40.0f);
    EXPECT_EQ(first.stars, 3);
    EXPECT_TRUE(first.newBest);
    EXPECT_EQ(store->getInt("Best.time.4"), 35250);
    EXPECT_EQ(store->getInt("Best.stars.4"), 3);

    BestTimes::Clear slower = best.recordClear(4, 70.0f, 60.0f, 40.0f);
    EXPECT_EQ(slower.stars, 1);
    EXPECT_FALSE(slower.newBest);
    EXPECT_FLOAT_EQ(slower.best, 35.25f);
    EXPECT_EQ(best.bestStars(4), 3);

    BestTimes::Clear faster = best.recordClear(4, 35.2f, 60.0f, 40.0f);
    EXPECT_TRUE(faster.newBest);
    EXPECT_EQ(store->getInt("Best.time.4"), 35200);
    // Other levels keep their own.
    EXPECT_EQ(best.bestTime(5), 0.0f);

    // A damaged value reads as the nearest sound one.
    store->setInt("Best.stars.6", 99);
    store->setInt("Best.time.6", -5);
    EXPECT_EQ(best.bestStars(6), 3);
    EXPECT_EQ(best.bestTime(6), 0.0f);
    EXPECT_TRUE(best.recordClear(6, 50.0f, 60.0f, 40.0f).newBest);
}

TEST(BestTimesTest, TimesAsThePanelsShowThem) {
    char text[32];
    EXPECT_STREQ(BestTimes::formatTime(3.0f, text), "0:03.0");
    EXPECT_STREQ(BestTimes::formatTime(65.34f, text), "1:05.3");
    EXPECT_STREQ(BestTimes::formatTime(59.96f, text), "1:00.0");
    EXPECT_STREQ(BestTimes::formatTime(-2.0f, text), "0:00.0");
}
