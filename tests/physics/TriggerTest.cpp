#include "tests/physics/PhysicsTestKit.h"

#include <algorithm>

namespace {
using Lines = std::vector<std::string>;

int count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

struct TriggerTest : PhysicsTestKit {
    // A car-like body with two colliders on children, gliding along +Z through a trigger volume at z = 10.
    SceneObject* car = nullptr;
    SceneObject* zone = nullptr;

    void buildCarAndZone(float speed = 10.0f) {
        car = &engine.createObject("Car");
        car->transform.setPosition({0, 0, 0});
        listen(*car);
        box("Front", {0, 0, 1}, {1, 1, 1}, false, car);
        box("Back", {0, 0, -1}, {1, 1, 1}, false, car);
        glide(*car, {0, 0, speed});
        zone = &box("Zone", {0, 0, 10}, {4, 4, 2}, true);
    }
};
} // namespace

TEST_F(TriggerTest, EachColliderOfABodyEntersAndLeavesOnceAndReachesEveryObjectConcerned) {
    buildCarAndZone();
    steps(250); // 5 s at 10 units/s: well through the zone
    const Lines lines = take();
    // The zone hears each collider; the body's object hears the zone once per collider; each collider's
    // own object hears it once.
    EXPECT_EQ(count(lines, "Zone enter Front"), 1);
    EXPECT_EQ(count(lines, "Zone enter Back"), 1);
    EXPECT_EQ(count(lines, "Zone leave Front"), 1);
    EXPECT_EQ(count(lines, "Zone leave Back"), 1);
    EXPECT_EQ(count(lines, "Car enter Zone"), 2);
    EXPECT_EQ(count(lines, "Car leave Zone"), 2);
    EXPECT_EQ(count(lines, "Front enter Zone"), 1);
    EXPECT_EQ(count(lines, "Back leave Zone"), 1);
    EXPECT_EQ(lines.size(), 12u);
    // The front collider arrives first and also leaves first; a trigger pushes nothing.
    EXPECT_LT(std::find(lines.begin(), lines.end(), "Zone enter Front"),
              std::find(lines.begin(), lines.end(), "Zone enter Back"));
    EXPECT_LT(std::find(lines.begin(), lines.end(), "Zone leave Front"),
              std::find(lines.begin(), lines.end(), "Zone leave Back"));
    EXPECT_NEAR(car->transform.position().z, 50.0f, 0.01f);
}

TEST_F(TriggerTest, EnterComesWhenTheShapesOverlap) {
    buildCarAndZone(5.0f);
    // The front box's face (z = 1.5) reaches the zone's face (z = 9) after 7.5 units: 1.5 s.
    steps(73);
    EXPECT_EQ(count(journal, "Zone enter Front"), 0);
    steps(4);
    EXPECT_EQ(count(journal, "Zone enter Front"), 1);
}

TEST_F(TriggerTest, ColliderThatStopsBeingThereWhileInsideLeavesAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Engine&, SceneObject& front)> remove;
    };
    const Case cases[] = {
        {"collider disabled", [](Engine&, SceneObject& f) { f.get<BoxCollider>()->setEnabled(false); }},
        {"object deactivated", [](Engine&, SceneObject& f) { f.setActive(false); }},
        {"object destroyed", [](Engine& e, SceneObject& f) { e.destroy(f); }},
        {"collider destroyed", [](Engine& e, SceneObject& f) { e.destroy(*f.get<BoxCollider>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        SceneObject& zoneObj = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        SceneObject& carObj = engine.createObject("Car");
        listen(carObj);
        SceneObject& front = box("Front", {0, 0, 0}, {1, 1, 1}, false, &carObj);
        carObj.add<RigidBody>().useGravity = false;
        steps(2);
        ASSERT_EQ(take(), (Lines{"Zone enter Front", "Front enter Zone", "Car enter Zone"}));
        c.remove(engine, front);
        const Lines now = take();
        EXPECT_EQ(count(now, "Zone leave Front"), 1);
        EXPECT_EQ(count(now, "Car leave Zone"), 1);
        steps(3);
        EXPECT_EQ(count(journal, "Zone enter Front"), 0) << "no second entry while it is gone";
        EXPECT_EQ(count(journal, "Zone leave Front"), 0);
        engine.destroy(zoneObj);
        engine.destroy(carObj);
    }
}

TEST_F(TriggerTest, ColliderThatComesBackInsideEntersAgain) {
    box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& ball = box("Ball", {0, 0, 0}, {1, 1, 1});
    ball.add<RigidBody>().useGravity = false;
    steps(1);
    ball.setActive(false); // its own behaviours are off by now and hear nothing
    ball.setActive(true);
    steps(1);
    EXPECT_EQ(take(), (Lines{"Zone enter Ball", "Ball enter Zone", "Zone leave Ball", "Zone enter Ball",
                             "Ball enter Zone"}));
}

TEST_F(TriggerTest, TriggerSwitchedOffLetsItsOccupantsGo) {
    SceneObject& zoneObj = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    SceneObject& ball = box("Ball", {0, 0, 0}, {1, 1, 1});
    ball.add<RigidBody>().useGravity = false;
    steps(1);
    take();
    zoneObj.setActive(false); // the zone's own behaviours are off now and hear nothing
    EXPECT_EQ(take(), (Lines{"Ball leave Zone"}));
}

TEST_F(TriggerTest, OnlyPairsWithABodyOnOneSideAreReported) {
    // Static against static: nothing. A kinematic body counts as a body. A trigger carried by a body meets
    // another trigger (a wheel sensor entering water).
    box("StaticZone", {0, 0, 0}, {4, 4, 4}, true);
    box("Post", {0, 0, 0}, {1, 1, 1});
    SceneObject& lift = box("Lift", {10, 0, 0}, {1, 1, 1});
    lift.add<RigidBody>().isKinematic = true;
    box("LiftZone", {10, 0, 0}, {4, 4, 4}, true);
    SceneObject& boat = engine.createObject("Boat");
    boat.transform.setPosition({20, 0, 0});
    boat.add<RigidBody>().useGravity = false;
    box("Sensor", {0, 0, 0}, {1, 1, 1}, true, &boat);
    box("Water", {20, 0, 0}, {4, 4, 4}, true);
    steps(2);
    const Lines lines = take();
    EXPECT_EQ(count(lines, "StaticZone enter Post"), 0);
    EXPECT_EQ(count(lines, "LiftZone enter Lift"), 1);
    EXPECT_EQ(count(lines, "Lift enter LiftZone"), 1);
    EXPECT_EQ(count(lines, "Water enter Sensor"), 1);
    EXPECT_EQ(count(lines, "Sensor enter Water"), 1);
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(TriggerTest, CallbackThatDestroysTheOtherSideIsSafe) {
    // The car's collider reaches the zone first (it joined the world first), and the car destroys the zone
    // it enters: the zone, already going, hears nothing; the car hears it leave when it goes at the end of
    // the frame, and the car's second collider never meets it.
    buildCarAndZone();
    listen(*car).onEnter = [this](Collider& c) { engine.destroy(c.object()); };
    steps(250);
    EXPECT_EQ(take(), (Lines{"Front enter Zone", "Car enter Zone", "Front leave Zone", "Car leave Zone"}));
    EXPECT_EQ(engine.findObject("Zone"), nullptr);
}

TEST_F(TriggerTest, EndingSceneSendsNothingToItsOwnObjects) {
    buildCarAndZone();
    car->transform.setPosition({0, 0, 10});
    steps(1);
    take();
    engine.replaceScene(engine.makeScene("Next", 2));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(physics().colliderCount(), 0u);
    EXPECT_EQ(physics().touchingPairCount(), 0u);
}
