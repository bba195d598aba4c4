// Collider: the shape of a scene object for the physics world; the base of BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider and TerrainCollider.
//
// A collider moves with the nearest enabled RigidBody on its own object or an ancestor (several colliders of
// one body form a compound); without one it is static. A trigger (`isTrigger`) pushes nothing: it reports
// onTriggerEnter / onTriggerLeave when another collider starts or stops overlapping it, to behaviours on both
// colliders' objects and on their rigid bodies' objects (each object once). A collider that is disabled,
// deactivated or destroyed while inside a trigger leaves it at once.
//
//     SceneObject& zone = engine.createObject("ParkingBay");
//     auto& box = zone.add<BoxCollider>();
//     box.isTrigger = true;
//     box.size = {4, 2, 6};
//     zone.add<LevelClear>();            // hears onTriggerEnter(Collider&) for every collider that drives in
//
// Fields: isTrigger, center (offset in the object's own axes and scale), friction and restitution (each
// combined with the other side's by multiplication). The shape is made when the collider enters the world
// and again when its object's scale changes; after changing a shape field or `isTrigger` at run time, call
// refresh(). Moves of the object (or an ancestor) by code are noticed by themselves, at no cost for the
// colliders that stay where they are.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"

class btCollisionShape;
class btCollisionObject;
class PhysicsWorld;
class RigidBody;

class Collider : public Behaviour, private TransformWatcher {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    glm::vec3 center{0.0f};
    float friction = 0.6f;
    float restitution = 0.0f;

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;

    /** The rigid body this collider moves with, or nullptr for a static collider (or one not in the world).
     */
    RigidBody* attachedRigidBody() const;
    /** True while the collider takes part in the physics world. */
    bool inWorld() const { return world_ != nullptr; }
    /** Rebuilds the shape from the fields before the next physics step. */
    void refresh();

protected:
    /**
     * The Bullet shape for these fields, with the object's world scale `scale` baked in. `onMovingBody` is
     * true when the shape becomes part of a dynamic or kinematic body.
     */
    virtual std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) = 0;
    /** Where the shape's origin sits, in the object's unscaled local axes (`center` unless overridden). */
    virtual glm::vec3 shapeOrigin() const { return center; }
    /** Frees the shape (for subclasses whose shape reads data they own, before that data goes). */
    void dropShape();

private:
    friend class PhysicsWorld;

    void transformMoved(bool reparented) override;

    PhysicsWorld* world_ = nullptr;
    std::uint64_t id_ = 0; // order of entry into the world; pair keys
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> standalone_; // static solid (a mass-0 body) or trigger volume
    RigidBody* body_ = nullptr;                     // the body it is attached to, once placed
    bool placed_ = false;                           // body_/standalone_ reflect the current hierarchy
    bool inBullet_ = false;                         // standalone_ is in the Bullet world
    bool shapeOnBody_ = false;                      // shape_ was made for a moving body
    bool builtTrigger_ = false;                     // isTrigger when it was placed
    unsigned stamp_ = ~0u;                          // placement stamp last synced
    bool queued_ = false;                           // in the world's list of colliders that moved
    bool reparented_ = false;                       // its parent chain changed: which body is it on?
    glm::vec3 builtScale_{1.0f};
};
