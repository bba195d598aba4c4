#include "missions/LevelClear.h"

#include <cmath>
#include <gtest/gtest.h>

// The stay's fill with a steady frame time d: 1.5 - (1.5 - 1.2 d) (1 - d)^n after the entry and n frames; it
// completes after about ln 3 seconds at any usual frame rate.
TEST(LevelClearFill, FollowsTheClosedFormAndCompletesAfterAboutLn3Seconds) {
    struct Case {
        float frameTime;
        int framesAfterEntry; // frame updates until the fill reaches 1
    };
    const Case cases[] = {{1.0f / 60.0f, 65}, {1.0f / 30.0f, 32}, {1.0f / 120.0f, 131}};
    for (const Case& c : cases) {
        const float d = c.frameTime;
        float fill = LevelClear::fillOnEntry(d);
        EXPECT_FLOAT_EQ(fill, 1.2f * d);
        int frames = 0;
        while (fill < 1.0f && frames < 10000) {
            fill = LevelClear::fillStep(fill, d);
            ++frames;
            const float closed = 1.5f - (1.5f - 1.2f * d) * std::pow(1.0f - d, static_cast<float>(frames));
            ASSERT_NEAR(fill, closed, 1e-4f) << d << " after " << frames;
        }
        EXPECT_EQ(frames, c.framesAfterEntry) << d;
        EXPECT_NEAR(frames * d, std::log(3.0f), 2.0f * d) << d;
    }
}

TEST(LevelClearFill, ALongFrameFillsAtOnceAndTheFactorIsClamped) {
    EXPECT_FLOAT_EQ(LevelClear::fillOnEntry(2.0f), 1.2f);
    EXPECT_FLOAT_EQ(LevelClear::fillOnEntry(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(LevelClear::fillStep(0.1f, 3.0f), 1.5f);
    EXPECT_FLOAT_EQ(LevelClear::fillStep(0.1f, 0.0f), 0.1f);
}
