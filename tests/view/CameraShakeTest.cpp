/*
 * Runs two shaking objects for thirty simulated seconds and tracks how far one strays from its
 * start and how far the two drift apart. A second test steps a Noise by hand and checks it against
 * a Random with the same seed.
 */
#include "view/CameraShake.h"
#include "tests/support/TestEngine.h"
#include "view/Noise.h"

#include <gtest/gtest.h>

TEST(CameraShake, StaysInItsBoxInXAndYAndTwoShakesDiffer) {
    TestEngine engine;
    SceneObject& a = engine.createObject("A");
    a.transform.setPosition({1, 2, 3});
    a.add<CameraShake>();
    SceneObject& b = engine.createObject("B");
    b.transform.setPosition({1, 2, 3});
    b.add<CameraShake>();
    // The bounds start inside out, so the first position replaces both.
    glm::vec3 low(1e9f), high(-1e9f);
    float apart = 0.0f;
    for (int i = 0; i < 60 * 30; ++i) {
        engine.runFrame(1.0f / 60);
        const glm::vec3 p = a.transform.position();
        low = glm::min(low, p);
        high = glm::max(high, p);
        apart = std::max(apart, glm::distance(p, b.transform.position()));
    }
    EXPECT_GE(low.x, 1.0f - 3.5f);
    EXPECT_LE(high.x, 1.0f + 3.5f);
    EXPECT_GE(low.y, 2.0f - 3.5f);
    EXPECT_LE(high.y, 2.0f + 3.5f);
    EXPECT_FLOAT_EQ(low.z, 3.0f);
    EXPECT_FLOAT_EQ(high.z, 3.0f);
    // It really shakes (over half a unit each way), and the two shakes are not the same.
    EXPECT_GT(high.x - low.x, 1.0f);
    EXPECT_GT(high.y - low.y, 1.0f);
    EXPECT_GT(apart, 0.5f);
}

TEST(Noise, WalksDiagonallyFromItsSeedAndStaysInRange) {
    Random random(3);
    Noise n(random, 2.0f);
    // The same seed repeats the same draws, so u1 and u2 are the two values the Noise took for its
    // own seed.
    Random again(3);
    const float u1 = again.value(), u2 = again.value();
    EXPECT_EQ(n.seed, glm::vec2(u1, u2));
    float previous = n.next(0.0f);
    // Perlin's 0 to 1 is spread over -1 to 1: 0.5 becomes 0.
    EXPECT_FLOAT_EQ(previous, 2.0f * Random::perlin(u1, u2) - 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const float v = n.next(0.01f);
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_LT(std::fabs(v - previous), 0.2f); // smooth: small steps give small changes
        previous = v;
    }
    // 1000 steps of 0.01 s at speed 2 add up to 20 on both axes; the tolerance absorbs the float
    // rounding of the sum.
    EXPECT_NEAR(n.seed.x - u1, 20.0f, 1e-3f);
    EXPECT_NEAR(n.seed.y - u2, 20.0f, 1e-3f);
}
