#include "PhysicsTestKit.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "tests/scene/SceneTestKit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace {

/** A kinematic post and a 1 x 1 x 0.1 door of 10 kg whose left edge is hinged on it. */
struct Door {
    SceneObject* post = nullptr;
    SceneObject* door = nullptr;
    Joint* joint = nullptr;
    glm::vec3 at{0.0f};

    /** The door's turn about `axis` from its rest pose, in degrees. */
    float angle(const glm::vec3& axis) const {
        glm::quat q = door->transform.rotation();
        if (q.w < 0) q = -q;
        return glm::degrees(2.0f * std::atan2(glm::dot(glm::vec3(q.x, q.y, q.z), axis), q.w));
    }
    /** How far the door's end of the joint has drifted from the post's end. */
    float drift() const {
        return glm::length(door->transform.position() + door->transform.rotation() * glm::vec3(-0.6f, 0, 0) -
                           at);
    }
};

struct JointTest : PhysicsTestKit {
    Door makeDoor(JointKind kind, const glm::vec3& axis, const glm::vec3& at = {0, 0, 0}) {
        Door d;
        d.at = at;
        d.post = &box("Post", at, {0.1f, 1, 0.1f});
        d.post->add<RigidBody>().isKinematic = true;
        d.door = &box("Door", at + glm::vec3(0.6f, 0, 0), {1, 1, 0.1f});
        glide(*d.door, {0, 0, 0}, 10.0f);
        d.joint = &d.door->add<Joint>();
        d.joint->kind = kind;
        d.joint->connectedBody = d.post->get<RigidBody>();
        d.joint->anchor = {-0.6f, 0, 0};
        d.joint->axis = axis;
        return d;
    }
};

TEST_F(JointTest, HingeStaysInsideItsLimitsUnderALoad) {
    struct Case {
        float low, high, torque;
        Door door;
        float lowest = 0, highest = 0, drift = 0, offAxis = 0;
        float settledLow = 1e9f, settledHigh = -1e9f;
    };
    std::vector<Case> cases = {{-30, 60, 150, {}}, {-30, 60, -150, {}}, {0, 10, 300, {}}, {-5, 5, -300, {}}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        c.door = makeDoor(JointKind::Hinge, {0, 1, 0}, {10.0f * static_cast<float>(i), 0, 0});
        c.door.joint->lowLimit = c.low;
        c.door.joint->highLimit = c.high;
    }
    for (int step = 0; step < 200; ++step) {
        for (Case& c : cases) // a steady push about the hinge: the door runs into its stop and stays there
            c.door.door->get<RigidBody>()->addTorque({0, c.torque, 0});
        steps(1);
        for (Case& c : cases) {
            const float a = c.door.angle({0, 1, 0});
            c.lowest = std::min(c.lowest, a);
            c.highest = std::max(c.highest, a);
            if (step >= 100) {
                c.settledLow = std::min(c.settledLow, a);
                c.settledHigh = std::max(c.settledHigh, a);
            }
            c.drift = std::max(c.drift, c.door.drift());
            c.offAxis = std::max(c.offAxis, std::fabs(c.door.angle({1, 0, 0})));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " .. " << c.high << " under " << c.torque);
        ASSERT_TRUE(c.door.joint->holding());
        // Pushed against its stop, the door rests there; it never swings further than one step's travel
        // past it on the way in.
        const float stop = c.torque > 0 ? c.high : c.low;
        EXPECT_NEAR(c.settledLow, stop, 0.5f);
        EXPECT_NEAR(c.settledHigh, stop, 0.5f);
        EXPECT_GE(c.lowest, c.low - 10.0f);
        EXPECT_LE(c.highest, c.high + 10.0f);
        EXPECT_NEAR(c.door.joint->angle(), c.door.angle({0, 1, 0}), 0.5f);
        EXPECT_LT(c.drift, 0.05f);
        EXPECT_LT(c.offAxis, 1.0f); // nothing turns it about another axis
    }
}

TEST_F(JointTest, ConeTwistKeepsTheSwingInsideTheCone) {
    // A limb on a 30 degree cone, pushed hard one way and then another.
    Door d = makeDoor(JointKind::ConeTwist, {1, 0, 0});
    d.joint->swingLimit1 = d.joint->swingLimit2 = 30.0f;
    d.joint->twistLimit = 10.0f;
    RigidBody& body = *d.door->get<RigidBody>();
    const glm::vec3 pushes[] = {{0, 300, 0}, {0, 0, -300}, {0, -200, 200}};
    for (const glm::vec3& push : pushes) {
        float widest = 0, settled = 0;
        for (int i = 0; i < 150; ++i) {
            body.addForce(push);
            steps(1);
            const glm::vec3 along = d.door->transform.rotation() * glm::vec3(1, 0, 0);
            const float swing = glm::degrees(std::acos(std::clamp(along.x, -1.0f, 1.0f)));
            widest = std::max(widest, swing);
            if (i >= 100) settled = std::max(settled, swing);
        }
        EXPECT_NEAR(settled, 30.0f, 1.5f) << push.y << " " << push.z;
        EXPECT_LT(widest, 40.0f) << push.y << " " << push.z;
        EXPECT_LT(d.drift(), 0.05f);
    }
}

TEST_F(JointTest, LetsGoWithEitherBodyAndTakesHoldAgainWhenBothAreBack) {
    Door d = makeDoor(JointKind::Hinge, {0, 1, 0});
    SceneObject *post = d.post, *door = d.door;
    Joint* joint = d.joint;
    door->get<RigidBody>()->useGravity = true;
    steps(5);
    EXPECT_TRUE(joint->holding());
    EXPECT_LT(d.drift(), 0.05f); // held up by the post against gravity

    post->setActive(false); // the post leaves the world: the door is free
    EXPECT_FALSE(joint->holding());
    steps(25);
    EXPECT_LT(door->transform.position().y, -0.3f);

    post->setActive(true);
    steps(1);
    EXPECT_TRUE(joint->holding());

    engine.destroy(*post);
    steps(1);
    EXPECT_FALSE(joint->holding());
    steps(10); // nothing left behind in the physics world
    EXPECT_EQ(physics().jointCount(), 1u);

    engine.destroy(*door);
    steps(1);
    EXPECT_EQ(physics().jointCount(), 0u);
}

TEST_F(JointTest, AJointBetweenTwoKinematicBodiesRests) {
    Door d = makeDoor(JointKind::Hinge, {0, 1, 0});
    steps(2);
    d.door->get<RigidBody>()->setKinematic(true);
    d.door->transform.setPosition({3, 0, 0}); // code may move it anywhere now
    steps(5);
    EXPECT_TRUE(d.joint->holding());
    EXPECT_NEAR(d.door->transform.position().x, 3.0f, 1e-4f);
}

} // namespace

namespace {
using JointFileTest = SceneTest;
} // namespace

TEST_F(JointFileTest, SceneFilesNameTheKindAndTheConnectedBody) {
    loadText(R"({"objects": [
        {"name": "Frame", "components": [{"type": "RigidBody", "fields": {"isKinematic": true}}]},
        {"name": "Lid", "components": [{"type": "RigidBody"},
            {"type": "Joint", "fields": {"kind": "coneTwist", "connectedBody": "/Frame", "swingLimit1": 10}}]}]})");
    const Joint* joint = object("/Lid").get<Joint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->kind, JointKind::ConeTwist);
    EXPECT_EQ(joint->connectedBody.get(), object("/Frame").get<RigidBody>());
    EXPECT_EQ(joint->swingLimit1, 10.0f);

    const std::vector<std::string> problems = problemsOf(R"({"objects": [{"name": "A", "components": [
        {"type": "Joint", "fields": {"kind": "slider"}}]}]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0],
              R"(content/scenes/Test.json: /A: Joint.kind: expected hinge or coneTwist, got "slider")");
}
