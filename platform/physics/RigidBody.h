// RigidBody: makes a scene object move under the physics world: gravity, forces, velocities and contacts
// with other bodies. The colliders on its object and below it (down to the next rigid body) give it its
// shape; without any it still falls but touches nothing.
//
//     auto& body = car.add<RigidBody>();
//     body.mass = 1200;
//     body.velocity = {0, 0, 16};             // takes effect at the next physics step
//     body.addForce({0, jumpForce, 0});       // acts during the next physics step only
//     body.setKinematic(true);                // moved only by code from now on
//
// The fields are live: the world reads them before every physics step and writes `velocity` and
// `angularVelocity` (radians per second) back after it, so code may read or assign them at any time.
//   mass             kilograms, > 0 (a body with less is refused with a warning and weighs 1)
//   useGravity       falls under the world's gravity
//   isKinematic      moved only by code, through its transform; it pushes dynamic bodies but feels nothing.
//                    Its velocity is its move during the last step divided by the step.
//   drag, angularDrag  velocity decays as exp(-drag * t), spin as exp(-angularDrag * t)
//   centerOfMass     offset of the centre of mass from the object's origin, in its own axes
// Moving the object's transform from code teleports the body there at the next step, keeping its velocity.
#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class Collider;
class PhysicsWorld;

class RigidBody : public Behaviour, private TransformWatcher {
public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    glm::vec3 centerOfMass{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;

    /** Adds a force in newtons (world axes) that acts during the next physics step only. */
    void addForce(const glm::vec3& force);
    /** Adds a torque in newton metres (world axes) that acts during the next physics step only. */
    void addTorque(const glm::vec3& torque);
    void setKinematic(bool on) { isKinematic = on; }
    void setUseGravity(bool on) { useGravity = on; }
    /** Zeroes both velocities. */
    void stop();

    /** The centre of mass in world space. */
    glm::vec3 worldCenterOfMass() const;
    bool inWorld() const { return world_ != nullptr; }
    /** True while the body rests and the world skips it. */
    bool isSleeping() const;
    void wakeUp();
    /** The colliders that make up the body's shape (triggers not included), in the order they joined. */
    const std::vector<Collider*>& colliders() const { return solids_; }

    /** For the vehicle module: the Bullet body while it is in the Bullet world, else nullptr. */
    btRigidBody* bulletBody() const { return inBullet_ ? body_.get() : nullptr; }
    /** For the vehicle module: keeps the body awake for good (a car must never fall asleep). */
    void setNeverSleep(bool on);

private:
    friend class PhysicsWorld;

    void transformMoved(bool) override { moved_ = true; }

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCollisionShape> shape_; // a compound of the solids, or an empty shape without any
    std::vector<Collider*> solids_;
    bool dirty_ = true; // shape, mass or kind must be rebuilt before the next step
    bool inBullet_ = false;
    bool neverSleep_ = false;
    bool massWarned_ = false;
    unsigned stamp_ = ~0u;    // placement stamp last synced
    bool moved_ = true;       // its object (or an ancestor) moved since stamp_ was taken
    bool solidsMoved_ = true; // one of its colliders moved since their stamps were taken

    // What Bullet was last given, to notice changes of the fields.
    float appliedMass_ = 0.0f;
    bool appliedKinematic_ = false;
    bool appliedGravity_ = true;
    float appliedDrag_ = -1.0f;
    float appliedAngularDrag_ = -1.0f;
    glm::vec3 appliedCenterOfMass_{0.0f};
    glm::vec3 writtenVelocity_{0.0f};
    glm::vec3 writtenAngularVelocity_{0.0f};

    glm::vec3 pendingForce_{0.0f};
    glm::vec3 pendingTorque_{0.0f};

    // State before the current step, for the approach velocity of new contacts.
    glm::vec3 stepLinear_{0.0f};
    glm::vec3 stepAngular_{0.0f};
    glm::vec3 stepCenter_{0.0f};
};
