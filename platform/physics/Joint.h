// Joint: ties the rigid body on its own object to `connectedBody` at one point, so that the two turn about
// it within limits: a door's hinge, a ragdoll's knee, shoulder or neck.
//
//   kind          "hinge": turning about `axis` only, between `lowLimit` and `highLimit` degrees (within
//                 -180 ... 180, low <= high); "coneTwist": a ball and socket whose `axis` may swing away
//                 from its rest direction by up to `swingLimit1` and `swingLimit2` degrees (the cone's
//                 half-angles on its two sides) and twist about itself by up to `twistLimit` degrees either
//                 way
//   anchor        the joint's point, in the object's own axes (unscaled)
//   axis          the hinge axis, or the cone's centre line, in the object's own axes
//   connectedBody the other body (a rigid body on another object)
// Angles count from the rest pose: the placement of the two bodies when the joint first takes hold, which is
// how the scene file places them.
//
//     {"name": "Shin", "components": [
//       {"type": "RigidBody", "fields": {"mass": 4}},
//       {"type": "CapsuleCollider", "fields": {"radius": 0.06, "height": 0.45}},
//       {"type": "Joint", "fields": {"kind": "hinge", "connectedBody": "../Thigh", "anchor": [0, 0.22, 0],
//                                    "axis": [1, 0, 0], "lowLimit": -120, "highLimit": 0}}]}
//
// The joint takes hold at the first physics step at which both bodies are in the physics world and lets go
// as soon as either one leaves it (disabled, deactivated or destroyed): a joint never outlives its bodies.
// It takes hold again, with the same rest pose, once both are back. Two bodies tied by a joint do not
// collide with each other, and a joint between two kinematic bodies rests and costs nothing.
#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btTypedConstraint;
class PhysicsWorld;
class RigidBody;

enum class JointKind { Hinge, ConeTwist };

template <> struct FieldTraits<JointKind> {
    static constexpr const char* kind = "text";
    static void read(JointKind& v, const Json& j, FieldReader& r);
    static void write(const JointKind& v, Json& out);
    static void copy(JointKind& d, const JointKind& s, const RefRemap&) { d = s; }
};

class Joint : public Behaviour {
public:
    Joint();
    ~Joint() override;

    JointKind kind = JointKind::Hinge;
    Ref<RigidBody> connectedBody;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{1.0f, 0.0f, 0.0f};
    float lowLimit = -45.0f;
    float highLimit = 45.0f;
    float swingLimit1 = 45.0f;
    float swingLimit2 = 45.0f;
    float twistLimit = 20.0f;

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;

    /** True while the joint ties its two bodies in the physics world. */
    bool holding() const { return constraint_ != nullptr; }
    /** A hinge's angle from its rest pose in degrees (0 while it does not hold, or for a cone twist). */
    float angle() const;

    // ---- Called by the physics world ----
    /** Every body is in Bullet and up to date: take hold, or let go, before Bullet steps. */
    void beforeStep(btDiscreteDynamicsWorld& world);
    /** `body` leaves the world; its Bullet body is still there. */
    void bodyLeaving(RigidBody& body);

private:
    void release();

    PhysicsWorld* world_ = nullptr;
    btDiscreteDynamicsWorld* bullet_ = nullptr; // the world the constraint is in
    std::unique_ptr<btTypedConstraint> constraint_;
    Ref<RigidBody> heldA_, heldB_; // the bodies it holds now
    // The rest pose, in each Bullet body's own frame, once made; kept for as long as the bodies stay the
    // same.
    bool framesMade_ = false;
    const btRigidBody* framesFor_[2] = {nullptr, nullptr};
    float frames_[2][7] = {}; // origin xyz, rotation xyzw
};
