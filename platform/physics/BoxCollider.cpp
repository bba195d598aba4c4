/*
 * Gives Bullet a box built from full edge lengths with the object's scale baked in.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Describer.h"
#include "platform/physics/BulletConvert.h"

#include <glm/common.hpp>

void BoxCollider::describe(Describer& d) {
    Collider::describe(d);
    d.field("size", size);
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const glm::vec3& scale, bool) {
    // Bullet takes half extents: size 4 at scale -2 gives 4, and a flat side still gets 0.001.
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-3f));
    return std::make_unique<btBoxShape>(toBt(half));
}
