// CapsuleCollider: a capsule of `radius` and total `height` (caps included) along axis `direction`
// (0 = X, 1 = Y, 2 = Z) of the object, around the collider's centre.
//
//     auto& person = engine.createObject("Bather").add<CapsuleCollider>();
//     person.radius = 0.3f;
//     person.height = 1.8f;
#pragma once

#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void describe(Describer& d) override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) override;
};
