/*
 * Builds a Bullet capsule along one of the object's axes, with its scale baked into radius and
 * height.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Describer.h"
#include "platform/physics/BulletConvert.h"

#include <algorithm>
#include <cmath>

void CapsuleCollider::describe(Describer& d) {
    Collider::describe(d);
    d.field("radius", radius);
    d.field("height", height);
    d.field("direction", direction);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const glm::vec3& scale, bool) {
    const int axis = std::clamp(direction, 0, 2);
    const glm::vec3 s = glm::abs(scale);
    float across = 0.0f;
    // The larger scale of the two cross axes sets the radius: direction 1, radius 0.5, height 2
    // and scale (1, 3, 2) give r = 1 and a straight part of 6 - 2 = 4.
    for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
    const float r = std::max(1e-3f, std::fabs(radius) * across);
    // Bullet's height is the straight part between the two caps.
    const float straight = std::max(0.0f, std::fabs(height) * s[axis] - 2.0f * r);
    switch (axis) {
    case 0:
        return std::make_unique<btCapsuleShapeX>(r, straight);
    case 2:
        return std::make_unique<btCapsuleShapeZ>(r, straight);
    default:
        return std::make_unique<btCapsuleShape>(r, straight);
    }
}
