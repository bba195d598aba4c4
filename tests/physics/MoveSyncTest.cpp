// The world brings Bullet up to date only with what moved: these tests move things in every way code can
// (its own transform, an ancestor's, a new parent, a scale) and look right away, without a step between.
#include "tests/physics/PhysicsTestKit.h"

#include <algorithm>

namespace {
using MoveSyncTest = PhysicsTestKit;

/** The object a ray straight down from (x, 10, z) hits first, or nullptr. */
SceneObject* below(PhysicsWorld& physics, float x, float z) {
    RaycastHit hit;
    return physics.raycast({x, 10, z}, {0, -1, 0}, 20, hit) ? hit.object : nullptr;
}
} // namespace

TEST_F(MoveSyncTest, StaticColliderMovedByCodeIsWhereTheNextRaycastLooks) {
    SceneObject& holder = engine.createObject("Holder");
    SceneObject& other = engine.createObject("Other");
    other.transform.setPosition({0, 0, 30});
    SceneObject& rock = box("Rock", {0, 0, 0}, {2, 2, 2}, false, &holder);
    steps(1);
    ASSERT_EQ(below(physics(), 0, 0), &rock);

    struct Case {
        const char* how;
        std::function<void()> move;
        glm::vec2 at; // where the rock's centre is afterwards, on the ground plane
    } cases[] = {
        {"its own transform",
         [&] {
             rock.transform.setLocalPosition({5, 0, 0});
         },
         {5, 0}},
        {"its parent's transform",
         [&] {
             holder.transform.setPosition({0, 0, 10});
         },
         {5, 10}},
        {"its parent turned",
         [&] {
             holder.transform.setEulerAngles({0, 90, 0});
         },
         {0, 5}},
        {"a new parent", [&] { rock.setParent(&other, false); }, {5, 30}},
        {"a new parent, moved after",
         [&] {
             other.transform.setPosition({-20, 0, 30});
         },
         {-15, 30}},
        {"back to the first parent", [&] { rock.setParent(&holder, true); }, {-15, 30}},
        {"that parent moved again",
         [&] {
             holder.transform.setPosition({0, 0, 0});
         },
         {-15, 20}},
    };
    glm::vec2 before{0, 0};
    for (const Case& c : cases) {
        c.move();
        EXPECT_EQ(below(physics(), c.at.x, c.at.y), &rock) << c.how;
        if (c.at != before) {
            EXPECT_EQ(below(physics(), before.x, before.y), nullptr) << c.how << ": still seen where it was";
        }
        before = c.at;
    }
    // Scaled through an ancestor: the shape grows with it.
    holder.transform.setLocalScale({4, 1, 4});
    const glm::vec3 centre = rock.transform.position();
    EXPECT_EQ(below(physics(), centre.x + 3.0f, centre.z), &rock);
}

TEST_F(MoveSyncTest, StaticTriggerMovedOntoARestingBodyReportsIt) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    SceneObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.add<RigidBody>();
    SceneObject& zone = box("Zone", {10, 1, 0}, {3, 3, 3}, true);
    steps(100); // the crate comes to rest
    take();
    zone.transform.setPosition({0, 1, 0});
    steps(2);
    const std::vector<std::string> seen = take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "Zone enter Crate"), seen.end());
}

TEST_F(MoveSyncTest, KinematicBodyMovedFromCodeIsSeenBeforeTheNextStep) {
    SceneObject& lift = box("Lift", {0, 0, 0}, {2, 0.5f, 2});
    RigidBody& body = lift.add<RigidBody>();
    body.isKinematic = true;
    steps(1);
    ASSERT_EQ(below(physics(), 0, 0), &lift);
    lift.transform.setPosition({6, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({6, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(hit.body, &lift);
    EXPECT_NEAR(hit.point.y, 2.25f, 1e-4f);
    EXPECT_EQ(below(physics(), 0, 0), nullptr);
    // A collider on a child, moved within the body, moves the body's shape.
    SceneObject& arm = box("Arm", {0, 0, 4}, {1, 1, 1}, false, &lift);
    steps(1);
    arm.transform.setLocalPosition({0, 0, -4});
    EXPECT_EQ(below(physics(), 6, -4), &arm);
    EXPECT_EQ(below(physics(), 6, 4), nullptr);
}

TEST_F(MoveSyncTest, TriggerFlagWrittenAtRunTimeTakesEffectOnRefresh) {
    SceneObject& gate = box("Gate", {0, 0, 0}, {2, 2, 2});
    steps(1);
    ASSERT_EQ(below(physics(), 0, 0), &gate);
    BoxCollider& c = *gate.get<BoxCollider>();
    c.isTrigger = true;
    c.refresh();
    EXPECT_EQ(below(physics(), 0, 0), nullptr); // rays pass through triggers
    c.isTrigger = false;
    c.refresh();
    EXPECT_EQ(below(physics(), 0, 0), &gate);
}
