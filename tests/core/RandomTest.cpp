/*
 * Checks that generators with equal seeds give equal sequences within their bounds, and that the
 * noise function is smooth, bounded and varied.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>
#include <set>

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    Random a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int x = a.range(-3, 4);
        EXPECT_EQ(x, b.range(-3, 4));
        EXPECT_GE(x, -3);
        EXPECT_LT(x, 4);
        seen.insert(x);
        const float f = a.range(2.0f, 5.0f);
        EXPECT_EQ(f, b.range(2.0f, 5.0f));
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 5.0f);
    }
    // The upper bound is excluded for ints, so the possible values are -3 to 3, seven in all.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(a.range(5, 5), 5);
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(a.range(5, 1), 5);
}

TEST(Random, PerlinIsSmoothAndWithinZeroToOne) {
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            const float x = i * 0.137f - 10, y = j * 0.071f + 3;
            const float n = Random::perlin(x, y);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            EXPECT_LT(std::fabs(n - Random::perlin(x + 0.001f, y)), 0.01f);
        }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_LT(lo, 0.25f); // it really varies
    EXPECT_GT(hi, 0.75f);
    // Gradient noise is zero at whole-number points, which is the middle of the 0 to 1 scale.
    EXPECT_FLOAT_EQ(Random::perlin(3, 7), 0.5f);
}
