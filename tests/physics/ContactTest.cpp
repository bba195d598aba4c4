#include "tests/physics/PhysicsTestKit.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace {
using ContactTest = PhysicsTestKit;

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}
} // namespace

TEST_F(ContactTest, ImpactReportsTheApproachSpeedBeforeTheSolverStopsIt) {
    // A box driven at 16 units per second into a wall, from far enough that it is at full speed.
    SceneObject& wall = box("Wall", {0, 0, 10}, {10, 10, 1});
    SceneObject& car = engine.createObject("Car");
    listen(car);
    SceneObject& hull = box("Hull", {0, 0, 0}, {1, 1, 1}, false, &car);
    glide(car, {0, 0, 16});
    steps(60);
    EventLog& carLog = *car.get<EventLog>();
    ASSERT_EQ(carLog.contacts.size(), 1u);
    const Contact& c = carLog.contacts[0];
    EXPECT_NEAR(glm::length(c.relativeVelocity), 16.0f, 1e-3f);
    EXPECT_NEAR(c.relativeVelocity.z, 16.0f, 1e-3f); // this side minus the other side
    EXPECT_EQ(c.otherObject, &wall);
    EXPECT_EQ(c.otherBody, nullptr);
    EXPECT_NEAR(c.normal.z, -1.0f, 1e-3f); // from the wall towards the car
    EXPECT_NEAR(c.point.z, 9.5f, 0.35f);   // within one step's travel of the wall's face
    // The hull's own object hears it once too, and so does the wall, with the body's object as otherBody.
    ASSERT_EQ(hull.get<EventLog>()->contacts.size(), 1u);
    const std::vector<Contact>& wallSide = wall.get<EventLog>()->contacts;
    ASSERT_EQ(wallSide.size(), 1u);
    EXPECT_EQ(wallSide[0].otherObject, &hull);
    EXPECT_EQ(wallSide[0].otherBody, &car);
    EXPECT_NEAR(wallSide[0].relativeVelocity.z, -16.0f, 1e-3f);
    // And the wall did stop it.
    EXPECT_LT(car.transform.position().z, 9.6f);
}

TEST_F(ContactTest, ContactBeginsOnceWhileBodiesStayTogether) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = box("Crate", {0, 2, 0}, {1, 1, 1});
    crate.add<RigidBody>();
    steps(200); // falls, lands, rests
    EXPECT_EQ(count(journal, "Crate contact Ground"), 1);
    EXPECT_EQ(count(journal, "Ground contact Crate"), 1);
    EXPECT_NEAR(crate.transform.position().y, 0.5f, 0.05f);
    // Resting bodies fall asleep and stay in contact: no new events.
    journal.clear();
    steps(100);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ContactTest, RelativeVelocityOfTwoMovingBodiesIncludesBoth) {
    SceneObject& a = box("A", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = box("B", {0, 0, 5}, {1, 1, 1});
    glide(a, {0, 0, 6});
    glide(b, {0, 0, -4});
    steps(40);
    const auto& seen = a.get<EventLog>()->contacts;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].relativeVelocity.z, 10.0f, 1e-3f);
    EXPECT_EQ(seen[0].otherBody, &b);
}

TEST_F(ContactTest, KinematicBodiesMeetDynamicOnesOnly) {
    SceneObject& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    (void)ground;
    SceneObject& door = box("Door", {0, 0.5f, 0}, {1, 1, 1});
    door.add<RigidBody>().isKinematic = true;
    SceneObject& ball = box("Ball", {0, 0.5f, 3}, {1, 1, 1});
    glide(ball, {0, 0, -5});
    steps(40);
    EXPECT_EQ(count(journal, "Door contact Ground"), 0);
    EXPECT_EQ(count(journal, "Door contact Ball"), 1);
    // A kinematic body feels nothing.
    EXPECT_NEAR(door.transform.position().z, 0.0f, 1e-5f);
}

TEST_F(ContactTest, ContactHandlerThatReplacesItsObjectIsSafe) {
    // A bather replaced by a ragdoll copy when the player hits it: destroying in the callback, twice in a
    // row, is harmless and the other side still hears the hit.
    SceneObject& bather = box("Bather", {0, 0, 5}, {1, 2, 1});
    int replaced = 0;
    struct Replace : Behaviour {
        int* replaced = nullptr;
        void onContact(const Contact&) override {
            if (object().isDestroying()) return;
            ++*replaced;
            engine().destroy(object());
        }
    };
    bather.add<Replace>().replaced = &replaced;
    SceneObject& car = box("Car", {0, 0, 0}, {1, 1, 1});
    glide(car, {0, 0, 10});
    SceneObject& other = box("Other", {0, 0, -5}, {1, 1, 1});
    glide(other, {0, 0, 0});
    steps(60);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(engine.findObject("Bather"), nullptr);
    EXPECT_EQ(count(journal, "Car contact Bather"), 1);
}
