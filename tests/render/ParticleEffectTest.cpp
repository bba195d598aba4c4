/*
 * Runs one effect through engine time and checks its particle counts, its cap, where particles are
 * born and how their colour fades.
 */
#include "platform/render/ParticleEffect.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

TEST(ParticleEffect, KeepsRateTimesLifetimeAliveUpToItsCapAndDropsThemWhenSwitchedOff) {
    TestEngine engine;
    SceneObject& o = engine.createObject("Spray");
    auto& effect = o.add<ParticleEffect>();
    effect.rate = 60;
    effect.lifetime = 0.5f;
    engine.runSeconds(2.0f);
    EXPECT_NEAR(static_cast<double>(effect.particleCount()), 30.0, 1.0);
    // At 60 a second, 2 s give 120 born, of which 0.5 s worth, 30, still live.
    EXPECT_NEAR(static_cast<double>(effect.emittedCount()), 120.0, 1.0);

    effect.maxParticles = 10;
    engine.runSeconds(1.0f);
    EXPECT_LE(effect.particleCount(), 10u);
    EXPECT_GE(effect.particleCount(), 9u);

    // World space: particles stay where they were born.
    effect.maxParticles = 1000;
    o.transform.setPosition({5, 0, 0});
    // 0.1 s is under the 0.5 s lifetime, so the list still runs from older particles to new ones.
    engine.runSeconds(0.1f);
    EXPECT_EQ(effect.particle(effect.particleCount() - 1).origin, glm::vec3(5, 0, 0));
    EXPECT_EQ(effect.particle(0).origin, glm::vec3(0, 0, 0)); // born before the move, and still there

    o.setActive(false);
    EXPECT_EQ(effect.particleCount(), 0u);
    engine.runSeconds(1.0f);
    EXPECT_EQ(effect.particleCount(), 0u);

    EXPECT_EQ(effect.colourAt(0.0f), effect.startColour);
    // The argument is an age in seconds: 0.25 of 0.5 is half way.
    EXPECT_EQ(effect.colourAt(0.25f), (effect.startColour + effect.endColour) * 0.5f);
    EXPECT_EQ(effect.colourAt(3.0f), effect.endColour);
}
