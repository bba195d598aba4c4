/*
 * Holds a body's settings and motion as plain fields and passes them to Bullet through the world
 * it joins on enable. Forces and velocity changes only alter fields here, so they reach Bullet at
 * the world's next sync, while sleep calls act on the Bullet body at once.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <glm/geometric.hpp>

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (world_) world_->remove(*this);
}

void RigidBody::describe(Describer& d) {
    d.field("mass", mass);
    d.field("useGravity", useGravity);
    d.field("isKinematic", isKinematic);
    d.field("drag", drag);
    d.field("angularDrag", angularDrag);
    d.field("centerOfMass", centerOfMass);
    d.field("velocity", velocity);
    d.field("angularVelocity", angularVelocity);
    d.operation("setKinematic", &RigidBody::setKinematic);
    d.operation("setUseGravity", &RigidBody::setUseGravity);
    d.operation("stop", &RigidBody::stop);
    d.operation("wakeUp", &RigidBody::wakeUp);
}

void RigidBody::onEnable() {
    engine().service<PhysicsWorld>().add(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->remove(*this);
}

void RigidBody::addForce(const glm::vec3& force) {
    pendingForce_ += force;
}
void RigidBody::addTorque(const glm::vec3& torque) {
    pendingTorque_ += torque;
}

// Forces already added stay pending and still act at the next step.
void RigidBody::stop() {
    velocity = glm::vec3(0.0f);
    angularVelocity = glm::vec3(0.0f);
}

glm::vec3 RigidBody::worldCenterOfMass() const {
    if (body_ && inBullet_) return toGlm(body_->getCenterOfMassPosition());
    // The offset is rotated but not scaled: at (1,0,0), turned 90 degrees about y, offset (0,0,1)
    // gives (2,0,0).
    return transform().position() + transform().rotation() * centerOfMass;
}

bool RigidBody::isSleeping() const {
    return body_ && inBullet_ && body_->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
    if (body_ && inBullet_) body_->activate(true);
}

void RigidBody::setNeverSleep(bool on) {
    neverSleep_ = on;
    if (!body_) return;
    // A kinematic body stays awake even when `on` is false.
    if (on || isKinematic)
        body_->forceActivationState(DISABLE_DEACTIVATION);
    else {
        // Forced, because Bullet's plain activation does not leave DISABLE_DEACTIVATION.
        body_->forceActivationState(ACTIVE_TAG);
        body_->activate(true);
    }
}
