/*
 * Turns a radius and the object's scale into a Bullet sphere and adds the radius to the described
 * fields.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Describer.h"
#include "platform/physics/BulletConvert.h"

#include <algorithm>
#include <cmath>

void SphereCollider::describe(Describer& d) {
    Collider::describe(d);
    d.field("radius", radius);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const glm::vec3& scale, bool) {
    // Bullet spheres stay round, so the largest axis wins, sign ignored: radius 0.5 at scale (1,
    // 2, -3) gives 1.5. A zero radius or scale ends at 0.001.
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(1e-3f, std::fabs(radius) * s));
}
