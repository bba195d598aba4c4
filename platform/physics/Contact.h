// Contact: what a behaviour hears in onContact when its body starts touching another one.
//
//     void CarHealthManager::onContact(const Contact& c) {
//         if (!c.otherObject->root().compareTag("Enemy")) return;
//         const float speed = glm::length(c.relativeVelocity);   // approach speed before the impact
//     }
//
// The pointers are valid for the duration of the call only.
#pragma once

#include <glm/vec3.hpp>

class Collider;
class SceneObject;

struct Contact {
    /** The other side's collider. */
    Collider* other = nullptr;
    /** The object that carries `other`. */
    SceneObject* otherObject = nullptr;
    /** The object of the rigid body that `other` moves with, or nullptr when it is a static collider. */
    SceneObject* otherBody = nullptr;
    /**
     * This side's velocity minus the other side's, at the contact point, as they were before the physics
     * step that found the contact (the approach, before the solver resolved it), in units per second.
     */
    glm::vec3 relativeVelocity{0.0f};
    /** The deepest contact point, in world space. */
    glm::vec3 point{0.0f};
    /** The contact normal, pointing from the other side towards this one. */
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};
