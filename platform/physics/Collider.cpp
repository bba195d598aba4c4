/*
 * Ties a collider's place in the physics world to its component's life. Enabling hands it to the
 * engine's PhysicsWorld; moves and refreshes are then passed on to that world, and do nothing
 * while world_ is null. Shapes come from the subclass's makeShape.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

Collider::Collider() = default;

Collider::~Collider() {
    // onDisable has taken the collider out of the world already; this only guards against a world that
    // still holds it.
    if (world_) world_->remove(*this, false);
}

void Collider::describe(Describer& d) {
    d.field("isTrigger", isTrigger);
    d.field("center", center);
    d.field("friction", friction);
    d.field("restitution", restitution);
    d.operation("refresh", &Collider::refresh);
}

void Collider::onEnable() {
    engine().service<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    if (world_) world_->remove(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    if (!world_) return nullptr;
    // Once placed, body_ is the answer, null meaning static; until then the nearest body in the
    // world is looked for from this object upwards.
    if (placed_) return body_;
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (auto* rb = dynamic_cast<RigidBody*>(b.get()); rb && rb->inWorld()) return rb;
    return nullptr;
}

void Collider::transformMoved(bool reparented) {
    if (world_) world_->colliderMoved(*this, reparented);
}

void Collider::refresh() {
    if (world_) world_->reshape(*this);
}

void Collider::dropShape() {
    // The order matters: the world lets go first, then the Bullet object that uses the shape, then
    // the shape itself.
    if (world_) world_->remove(*this, false);
    standalone_.reset();
    shape_.reset();
}
