// SphereCollider: a ball of `radius` around the collider's centre (scaled by the largest axis of the
// object's scale).
//
//     auto& ball = engine.createObject("Buoy").add<SphereCollider>();
//     ball.radius = 0.8f;
#pragma once

#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    void describe(Describer& d) override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) override;
};
