// BoxCollider: a box of `size` (full edge lengths) around the collider's centre.
//
//     auto& wall = engine.createObject("Wall").add<BoxCollider>();
//     wall.size = {10, 3, 0.5f};
#pragma once

#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.0f};

    void describe(Describer& d) override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) override;
};
