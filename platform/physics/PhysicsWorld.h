// PhysicsWorld: the engine service that runs rigid-body physics on Bullet and reports triggers and contacts.
//
// Rigid bodies and colliders join it by themselves when they are enabled (the first one makes the service)
// and leave it when disabled or destroyed. Each physics step of the frame (0.02 s of scaled time by default,
// after every behaviour's onPhysicsStep) it:
//   1. brings Bullet up to date: new, changed or removed bodies and colliders, objects moved by code,
//      changed body fields, forces added since the last step;
//   2. steps Bullet once by exactly the physics step (single-threaded, so the same inputs give the same run);
//   3. writes the moving bodies' placement and velocities back to their objects;
//   4. compares this step's touching pairs with the last step's and calls onTriggerLeave, onTriggerEnter
//      and onContact, in that order and in the order the colliders joined the world. Both sides are checked
//      again before every call, since a callback may disable or destroy either of them.
// A trigger pair counts while the shapes overlap; a contact begins when two solid colliders, at least one
// on a dynamic body, come within Bullet's contact distance.
//
//     PhysicsWorld& physics = engine.service<PhysicsWorld>();
//     physics.setGravity({0, -9.81f, 0});
//     RaycastHit hit;
//     const bool seen = physics.raycast(camera, glm::normalize(car - camera), 50.0f, hit);
//     // seen: hit.point, hit.normal, hit.collider
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
struct btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;
class Collider;
class Joint;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    /** The object of the hit collider's rigid body, or nullptr for a static collider. */
    SceneObject* body = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld : public EngineService {
public:
    explicit PhysicsWorld(Engine& engine);
    int order() const override { return ServiceOrder::physics; }
    ~PhysicsWorld() override;

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);

    /**
     * The first solid collider along a ray from `origin` in `direction` (normalised here) within
     * `maxDistance`; triggers are passed through, and so is the body `ignore` when given.
     */
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 const RigidBody* ignore = nullptr);

    /**
     * Step 1 above on its own: bodies and colliders that joined or changed, objects that code moved. It costs
     * nothing for colliders that stayed where they were: their transforms tell the world when they move.
     */
    void sync();

    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    /** Trigger and contact pairs touching after the last step. */
    std::size_t touchingPairCount() const { return pairs_.size(); }
    std::int64_t stepCount() const { return steps_; }

    /** For the vehicle module. */
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }
    /**
     * Runs on Bullet's own btDiscreteDynamicsWorld instead of the level world (LevelDynamicsWorld.h), for
     * the test that holds the two side by side. Only before anything has joined: false once a collider, a
     * body or a joint has.
     */
    bool useStockBulletWorld();

    // ---- EngineService ----
    void physicsStep(float seconds) override;
    void sceneEnding(Scene& scene) override;
    void sceneStarted(Scene& scene) override;

    // ---- Used by colliders and bodies ----
    void add(Collider& c);
    /** Takes a collider out; with `announce`, the triggers it was inside (or that held it) hear it leave. */
    void remove(Collider& c, bool announce = true);
    void add(RigidBody& b);
    void remove(RigidBody& b);
    /** A collider's shape must be made again (its fields changed). */
    void reshape(Collider& c);
    /** A collider's object or an ancestor moved (or its parent chain changed, `reparented`). */
    void colliderMoved(Collider& c, bool reparented);
    /** Joints hear each step just before Bullet runs it, and every body that leaves the world. */
    void add(Joint& j);
    void remove(Joint& j);
    std::size_t jointCount() const { return joints_.size(); }

private:
    void makeBulletWorld(bool stock);

    struct Pair {
        std::uint64_t low, high; // collider ids, low < high
        Ref<Collider> a, b;      // a has id `low`
        bool trigger;
        bool announced; // the enter/contact call went out
        glm::vec3 point, normalOnA;
        float distance;
    };

    void placeColliders();
    /** The nearest rigid body of this world on the collider's object or above it. */
    RigidBody* bodyFor(const Collider& c) const;
    void rebuild(RigidBody& b);
    void detach(Collider& c);
    void syncBody(RigidBody& b);
    void syncCollider(Collider& c);
    void writeBack(RigidBody& b);
    void collectPairs(std::vector<Pair>& out);
    void deliver(std::vector<Pair>& previous);
    void sendTrigger(Collider& self, SceneObject* selfBody, Collider& other, bool enter);
    void sendContact(Collider& self, Collider& other, const glm::vec3& point, const glm::vec3& normal);
    bool stillTouching(std::uint64_t low, std::uint64_t high) const;
    bool quietFor(const SceneObject& o) const;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders_; // in the order they joined
    std::vector<RigidBody*> bodies_;
    std::vector<Collider*> moved_; // told of a move since the last sync (Collider::queued_)
    std::vector<Pair> pairs_;      // touching after the last step, sorted by (low, high)
    std::vector<Pair> previous_;   // scratch: the step before's, in deliver
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fresh_; // scratch: pairs new this step
    std::vector<Joint*> joints_;
    std::uint64_t nextId_ = 1;
    bool placementDirty_ = false; // some collider must find its body again
    std::int64_t steps_ = 0;
    const Scene* endingScene_ = nullptr;
};
