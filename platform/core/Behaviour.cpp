/*
 * Answers a behaviour's state from its own flags together with those of its object, and reports
 * enabled changes to the world.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

Transform& Behaviour::transform() const {
    return object_->transform;
}
World& Behaviour::world() const {
    return object_->world();
}

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the world is told, so enabledChanged already sees the new state.
    enabled_ = on;
    world().enabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy() && !isDestroying();
}

const std::string& Behaviour::typeName() const {
    return type_->name;
}

bool Behaviour::isDestroying() const {
    return destroying_ || object_->isDestroying();
}
