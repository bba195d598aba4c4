#include "vehicles/WheelTriggers.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

// Without a vehicle controller above it the speed counts as 0: both effects stay off, and an effect object
// without an audio source is switched all the same. Volumes entered then go unnoticed; leaving is noticed.
TEST(WheelTriggers, WithoutAControllerEverythingStaysOff) {
    TestEngine engine;
    SceneObject& wheel = engine.createObject("Wheel");
    SceneObject& dust = engine.createObject("Dust");
    dust.add<AudioSource>();
    SceneObject& spray = engine.createObject("Spray"); // no sound
    auto& triggers = wheel.add<WheelTriggers>();
    triggers.dustParticles = Ref<SceneObject>(dust);
    triggers.waterParticles = Ref<SceneObject>(spray);
    engine.runFrames(2);
    EXPECT_TRUE(triggers.stopEmitting);
    EXPECT_FALSE(dust.activeSelf());
    EXPECT_FALSE(spray.activeSelf());
    EXPECT_FALSE(dust.get<AudioSource>()->enabled());

    SceneObject& water = engine.createObject("Shallows");
    water.tag = "Water";
    auto& volume = water.add<BoxCollider>();
    triggers.onTriggerEnter(volume);
    EXPECT_FALSE(triggers.terrainWater);
    EXPECT_TRUE(engine.log.lines().empty());
    triggers.onTriggerLeave(volume);
    EXPECT_TRUE(triggers.terrainWater);
    ASSERT_EQ(engine.log.lines().size(), 1u);
    EXPECT_EQ(engine.log.lines().back().text, "Water");
}
