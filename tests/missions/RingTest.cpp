/*
 * Drives a vehicle's collider into rings and destinations by hand and follows the course: how many
 * rings are left, which sounds were played, and which destination comes next. Both need a vehicle
 * whose root is tagged "Player", and the tests vary the tags of root and collider separately to
 * show which one decides. The scene must be loaded before the vehicle is made, because load()
 * replaces the scene.
 */
#include "missions/Ring.h"
#include "MissionKit.h"
#include "flow/GamePlayControl.h"
#include "missions/CheckPointsControl.h"
#include "missions/DestinationScript.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/render/QuadRenderer.h"

struct RingTest : MissionKit {
    // Counts the plays since the engine started, so an unchanged number means silence.
    std::size_t plays() { return engine.service<Audio>().recorder()->plays().size(); }
};

// R0 has clips and R1 has none. With playOnAwake off, the audio sources add no plays of their own
// to the count.
static const char* rings = R"({"name": "Rings", "components": [{"type": "CheckPointsControl"}], "children": [
   {"name": "R0", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}},
                                 {"type": "Ring", "fields": {"clearSFX": ["jump", "landing"]}}, {"type": "QuadRenderer"}]},
   {"name": "R1", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}, {"type": "Ring"}, {"type": "QuadRenderer"}]}]})";

TEST_F(RingTest, ARingIsCollectedOnceByAVehicleWhoseRootIsThePlayer) {
    load(rings);
    auto& course = component<CheckPointsControl>("/Rings");
    EXPECT_EQ(CheckPointsControl::instance(engine).get(), &course);
    // Rings still to collect: 2 after loading, then 1 and 0. myNum is the ring's place among the
    // children, from 0.
    EXPECT_EQ(course.cpNum, 2);
    EXPECT_EQ(component<Ring>("/Rings/R1").myNum, 1);
    auto& ring = component<Ring>("/Rings/R0");

    SceneObject& other = engine.createObject("Boat");
    ring.onTriggerEnter(body("Player", &other)); // own object "Player", root untagged
    EXPECT_FALSE(ring.done);

    SceneObject& car = engine.createObject("Car");
    car.tag = "Player";
    Collider& hull = body("PlayerCar", &car);
    ring.onTriggerEnter(hull);
    // A second entry by the same hull must do nothing; otherwise cpNum would fall to 0 and a
    // second sound would play.
    ring.onTriggerEnter(hull);
    EXPECT_TRUE(ring.done);
    EXPECT_EQ(course.cpNum, 1);
    EXPECT_EQ(plays(), 1u);
    EXPECT_FALSE(component<QuadRenderer>("/Rings/R0").isVisible());
    EXPECT_TRUE(component<QuadRenderer>("/Rings/R1").isVisible());

    // Without clips a ring is collected in silence.
    component<Ring>("/Rings/R1").onTriggerEnter(hull);
    EXPECT_EQ(course.cpNum, 0);
    EXPECT_EQ(plays(), 1u);
}

// D0 names D1 as next, so passing it hides nothing but itself and shows D1; D1 names none, so
// passing it clears the level.
TEST_F(RingTest, ADestinationAdvancesAlsoWhenTheVehicleHasNoFireworks) {
    load(R"({"name": "Level", "components": [{"type": "PlayerControl"}], "children": [
              {"name": "D0", "components": [{"type": "DestinationScript", "fields": {"next": "../D1"}}]},
              {"name": "D1", "components": [{"type": "DestinationScript"}]}]})");
    EXPECT_FALSE(object("/Level/D1").activeSelf());
    SceneObject& van = engine.createObject("Van");
    van.tag = "Player";
    component<DestinationScript>("/Level/D0").onTriggerEnter(body("Player", &van));
    EXPECT_NE(engine.findObject("/Level/D0"), nullptr); // a "Player" collider is not the car
    Collider& hull = body("PlayerCar", &van);
    component<DestinationScript>("/Level/D0").onTriggerEnter(hull);
    // The lookup also finds inactive objects, so the null after this frame means that D0 is gone
    // and not just hidden.
    frame();
    EXPECT_EQ(engine.findObject("/Level/D0"), nullptr);
    EXPECT_TRUE(object("/Level/D1").activeSelf());
    EXPECT_FALSE(GamePlayControl::levelClear(engine));
    component<DestinationScript>("/Level/D1").onTriggerEnter(hull);
    EXPECT_TRUE(GamePlayControl::levelClear(engine));
    EXPECT_EQ(plays(), 0u);
}
