/*
 * Keeps a Bullet world matched to the colliders, rigid bodies and joints of the scene, and turns
 * Bullet's contacts into callbacks. Joining and moving mostly set flags and fill a queue; sync()
 * brings Bullet up to date from them before a step or a raycast. Solid colliders at or below a
 * body become children of its compound shape, while triggers and static solids get a Bullet object
 * of their own. After a step, placements and velocities are written back, then the touching pairs
 * are compared with those of the step before. Callbacks may remove colliders midway, so delivery
 * looks pairs up again.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Joint.h"
#include "platform/physics/LevelDynamicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SolidRayCallback.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

// Who meets whom. Static things never meet static things; a trigger needs a body on one side.
enum Group : int {
    // Both sides must accept each other: the group of one is tested against the mask of the other.
    // Static (2) against static trigger (64) fails, since maskStatic is 1 | 16 = 17 and 64 & 17 is
    // 0.
    GroupDynamic = 1,
    GroupStatic = 2,
    GroupKinematic = 4,
    GroupBodyTrigger = 16,
    GroupStaticTrigger = 64,
};
// All bits are set, so the other side's mask decides; each of the masks below includes
// GroupDynamic.
constexpr int maskDynamic = -1;
constexpr int maskStatic = GroupDynamic | GroupBodyTrigger;
// Static and kinematic groups are left out: nothing could push either side of such a pair apart.
constexpr int maskKinematic = GroupDynamic | GroupBodyTrigger | GroupStaticTrigger;
constexpr int maskBodyTrigger =
    GroupDynamic | GroupStatic | GroupKinematic | GroupBodyTrigger | GroupStaticTrigger;
constexpr int maskStaticTrigger = GroupDynamic | GroupKinematic | GroupBodyTrigger;

// What a Bullet object's user pointer holds.
enum Kind : int { KindBody = 1, KindCollider = 2 };

// The user index says which type the user pointer holds, so it must be tested before the cast. An
// attached collider counts as its body; a static one gives null.
const RigidBody* ownerBody(const btCollisionObject* o) {
    if (o->getUserIndex() == KindBody) return static_cast<const RigidBody*>(o->getUserPointer());
    if (o->getUserIndex() == KindCollider)
        return static_cast<const Collider*>(o->getUserPointer())->attachedRigidBody();
    return nullptr;
}

/** Rejects pairs within one rigid body (its own colliders and triggers) on top of the group test. */
struct SameBodyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // A filter callback replaces Bullet's own group test, so that test has to be repeated
        // here.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const RigidBody* a = ownerBody(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const RigidBody* b = ownerBody(static_cast<const btCollisionObject*>(p1->m_clientObject));
        // Two things without a body both give null here; testing `a` first keeps them from
        // counting as one body.
        return !(a && a == b);
    }
};

/**
 * Sum of the versions up the parent chain (down to `stop`, excluding it), mixed with who the ancestors are:
 * changes whenever any of them moves or the object is moved to another parent.
 */
unsigned placementStamp(const SceneObject& o, const SceneObject* stop = nullptr) {
    // With `stop` set to the body's object, the sum covers movement relative to the body only:
    // moving the whole body changes nothing, and a collider on the body's own object gets 0.
    // Unsigned overflow just wraps, which is fine for a value that is compared for equality.
    unsigned s = 0;
    for (const SceneObject* p = &o; p && p != stop; p = p->parent())
        s += p->transform.version() + 1u + static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) >> 4);
    return s;
}

// A Bullet transform holds position and rotation but no scale; the scale is built into the shape.
// The offset must therefore be scaled here: origin (0, 1, 0) under scale 2 lands 2 units along the
// rotated y axis.
btTransform colliderFrame(const Collider& c, const glm::vec3& origin) {
    const Transform& t = c.object().transform;
    const glm::quat rot = t.rotation();
    return toBt(t.position() + rot * (t.lossyScale() * origin), rot);
}

// Bullet puts a body's origin at its centre of mass, so the frame is shifted there; writeBack()
// takes the shift off again. Unlike a collider's origin, the centre of mass is not scaled.
btTransform bodyFrame(const RigidBody& b) {
    const Transform& t = b.object().transform;
    const glm::quat rot = t.rotation();
    return toBt(t.position() + rot * b.centerOfMass, rot);
}

// Bullet multiplies velocity by (1 - damping) to the power of the step's seconds, so this makes it
// fall as exp(-rate * time) whatever the step length. Rate 1 gives damping 0.632, which leaves
// 0.368 of the speed after one second. Zero, negative and NaN rates give no damping.
float dampingFor(float rate) {
    return rate > 0.0f ? 1.0f - std::exp(-rate) : 0.0f;
}

} // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : EngineService(engine) {
    // Bullet's pools of contact manifolds and collision algorithms are built whole when the world is made
    // (4,096 of each by default, megabytes touched at every scene start). A level keeps a few hundred
    // touching pairs; beyond the pools Bullet takes memory from the heap, so a smaller pool is only a start.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 1024;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter_ = std::make_unique<SameBodyFilter>();
    makeBulletWorld(false);
}

void PhysicsWorld::makeBulletWorld(bool stock) {
    // The old world goes first because both use the same dispatcher, broadphase and solver.
    // Gravity and the bounds setting belong to the world object, so they are applied anew below.
    world_.reset();
    if (stock)
        world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                           solver_.get(), configuration_.get());
    else
        world_ = std::make_unique<LevelDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                      configuration_.get());
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(toBt(gravity_));
    // Static things are only moved by code, and sync() updates their bounds then.
    world_->setForceUpdateAllAabbs(false);
}

bool PhysicsWorld::useStockBulletWorld() {
    // Allowed only while nothing has joined: the Bullet objects of anything present would be left
    // in the world that is thrown away.
    if (!colliders_.empty() || !bodies_.empty() || !joints_.empty()) return false;
    makeBulletWorld(true);
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // Everything has normally left with its scene; let go of whatever is still here before Bullet goes.
    while (!colliders_.empty())
        remove(*colliders_.back(), false);
    while (!bodies_.empty())
        remove(*bodies_.back());
}

// Bodies that are not in Bullet yet need nothing here, since rebuild() reads `gravity_` when it
// puts them in.
void PhysicsWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (RigidBody* b : bodies_)
        if (b->inBullet_ && !b->appliedGravity_) b->body_->setGravity(btVector3(0, 0, 0));
    for (RigidBody* b : bodies_)
        b->wakeUp();
}

// ---- Joining and leaving ----------------------------------------------------------------------------------

void PhysicsWorld::add(Collider& c) {
    // Joining builds nothing yet: `placed_` is false, so the next sync() makes the shape and the
    // Bullet object. The ids rise and are not reused, so a collider that leaves and returns cannot
    // be mistaken for its former self in an old pair. They also fix the order of pairs and of
    // updates.
    if (c.world_ == this) return;
    c.world_ = this;
    c.id_ = nextId_++;
    c.placed_ = false;
    c.body_ = nullptr;
    colliders_.push_back(&c);
    c.object().transform.watch(c);
    placementDirty_ = true;
}

void PhysicsWorld::remove(Collider& c, bool announce) {
    if (c.world_ != this) return;
    // The body's object has to be found before detach() clears `body_`. A collider that was not
    // placed yet has no `body_`, so its body is looked up instead.
    SceneObject* bodyObject = c.placed_ && c.body_ ? &c.body_->object() : nullptr;
    if (!c.placed_) {
        if (RigidBody* b = c.attachedRigidBody()) bodyObject = &b->object();
    }
    detach(c);
    colliders_.erase(std::find(colliders_.begin(), colliders_.end(), &c));
    c.world_ = nullptr;
    c.object().transform.unwatch(c);
    // The queue holds plain pointers; left in it, this collider would be followed by the next
    // sync() after it is gone.
    if (c.queued_) moved_.erase(std::find(moved_.begin(), moved_.end(), &c));
    c.queued_ = c.reparented_ = false;

    // Pairs go now; trigger pairs that were announced hear the collider leave.
    std::vector<Pair> gone;
    auto keep = std::remove_if(pairs_.begin(), pairs_.end(),
                               [&](const Pair& p) { return p.low == c.id_ || p.high == c.id_; });
    gone.assign(std::make_move_iterator(keep), std::make_move_iterator(pairs_.end()));
    pairs_.erase(keep, pairs_.end());
    if (!announce) return;
    Ref<Collider> self(c);
    Ref<SceneObject> selfBody(bodyObject);
    for (Pair& p : gone) {
        if (!p.trigger || !p.announced) continue;
        const Ref<Collider>& other = p.low == c.id_ ? p.b : p.a;
        if (!other || !self) continue;
        RigidBody* otherBody = other->attachedRigidBody();
        sendTrigger(*other, otherBody ? &otherBody->object() : nullptr, *self, false);
        if (other && self) sendTrigger(*self, selfBody.get(), *other, false);
    }
}

// Joining only marks the body; the next sync() finds it dirty and outside Bullet, and builds it.
void PhysicsWorld::add(RigidBody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    b.dirty_ = true;
    b.stamp_ = ~0u;
    b.moved_ = b.solidsMoved_ = true;
    bodies_.push_back(&b);
    b.object().transform.watch(b);
    placementDirty_ = true; // colliders below it may now belong to it
}

void PhysicsWorld::remove(RigidBody& b) {
    if (b.world_ != this) return;
    // Joints let go first, while the Bullet body they refer to is still in the world.
    for (Joint* j : joints_)
        j->bodyLeaving(b);
    // The body leaves Bullet before its colliders are detached. With `inBullet_` already false,
    // detach() does not try to take it out a second time for each solid.
    if (b.inBullet_) world_->removeRigidBody(b.body_.get());
    b.inBullet_ = false;
    for (Collider* c : colliders_)
        if (c->body_ == &b) detach(*c);
    b.solids_.clear();
    b.dirty_ = true;
    b.world_ = nullptr;
    b.object().transform.unwatch(b);
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &b));
    placementDirty_ = true; // its colliders become static or join a body further up
}

// Called on a move, perhaps several times between two syncs; `queued_` keeps the collider in the
// queue once, and a reparenting is remembered until sync() has looked at it. A solid on a body has
// no Bullet object of its own, so its body is told to check its compound.
void PhysicsWorld::colliderMoved(Collider& c, bool reparented) {
    if (reparented) c.reparented_ = true;
    if (c.placed_ && c.body_) c.body_->solidsMoved_ = true;
    if (c.queued_) return;
    c.queued_ = true;
    moved_.push_back(&c);
}

void PhysicsWorld::add(Joint& j) {
    if (std::find(joints_.begin(), joints_.end(), &j) == joints_.end()) joints_.push_back(&j);
}

void PhysicsWorld::remove(Joint& j) {
    joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
}

void PhysicsWorld::reshape(Collider& c) {
    // The order matters: a Bullet object or a compound names the shape until detach() has run. The
    // next sync() finds no shape and makes a new one.
    if (c.world_ != this) return;
    detach(c);
    c.shape_.reset();
    placementDirty_ = true;
}

void PhysicsWorld::detach(Collider& c) {
    // The shape itself is kept, so placeColliders() can use it again if scale and role still fit.
    // Triggers are not among a body's solids, so detaching one leaves the body in Bullet.
    if (c.standalone_) {
        if (c.inBullet_) world_->removeCollisionObject(c.standalone_.get());
        c.standalone_.reset();
    }
    c.inBullet_ = false;
    if (RigidBody* b = c.body_) {
        auto it = std::find(b->solids_.begin(), b->solids_.end(), &c);
        if (it != b->solids_.end()) {
            b->solids_.erase(it);
            b->dirty_ = true;
            // Its compound still names this collider's shape: out of Bullet until it is rebuilt.
            if (b->inBullet_) world_->removeRigidBody(b->body_.get());
            b->inBullet_ = false;
        }
    }
    c.body_ = nullptr;
    c.placed_ = false;
}

// ---- Bringing Bullet up to date ---------------------------------------------------------------------------

RigidBody* PhysicsWorld::bodyFor(const Collider& c) const {
    // The nearest body wins, starting at the collider's own object. A body that has not joined
    // this world is passed over, so its colliders go to one further up or become static.
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (const auto& beh : o->behaviours())
            if (auto* rb = dynamic_cast<RigidBody*>(beh.get()); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::placeColliders() {
    placementDirty_ = false;
    for (Collider* cp : colliders_) {
        Collider& c = *cp;
        RigidBody* want = bodyFor(c);
        // Nothing to do while the body, the trigger role and the shape all still hold. Anything
        // else is taken apart and placed afresh.
        if (c.placed_ && c.body_ == want && c.builtTrigger_ == c.isTrigger && c.shape_) continue;
        detach(c);
        const bool onBody = want != nullptr;
        const glm::vec3 scale = c.object().transform.lossyScale();
        // Whether it sits on a body matters as well as the scale: a mesh collider gives a hull on
        // a body and exact triangles off it.
        if (!c.shape_ || c.shapeOnBody_ != onBody || c.builtScale_ != scale) {
            c.shape_.reset();
            c.shape_ = c.makeShape(scale, onBody);
            c.shapeOnBody_ = onBody;
            c.builtScale_ = scale;
        }
        c.body_ = want;
        c.builtTrigger_ = c.isTrigger;
        c.placed_ = true;
        // A solid on a body gets no Bullet object of its own. Its place in `solids_` becomes its
        // child index in the compound, by which colliderOf() finds it again. The body stays out of
        // Bullet until syncBody() rebuilds it.
        if (want && !c.isTrigger) {
            want->solids_.push_back(&c);
            want->dirty_ = true;
            if (want->inBullet_) world_->removeRigidBody(want->body_.get());
            want->inBullet_ = false;
            continue;
        }
        // A trigger keeps its own object even on a body, because the contact response flag applies
        // to a whole collision object, not to one child of a compound.
        if (c.isTrigger) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(c.shape_.get());
            o->setCollisionFlags(
                btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (want ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
            c.standalone_ = std::move(o);
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape_.get());
            info.m_friction = c.friction;
            info.m_restitution = c.restitution;
            c.standalone_ = std::make_unique<btRigidBody>(info);
        }
        btCollisionObject& o = *c.standalone_;
        o.setUserIndex(KindCollider);
        o.setUserPointer(&c);
        o.setWorldTransform(colliderFrame(c, c.shapeOrigin()));
        if (auto* rb = btRigidBody::upcast(&o)) {
            rb->setInterpolationWorldTransform(o.getWorldTransform());
            world_->addRigidBody(rb, GroupStatic, maskStatic);
        } else if (want) {
            world_->addCollisionObject(&o, GroupBodyTrigger, maskBodyTrigger);
        } else {
            // It stays awake, so that it also notices a resting body that it is placed around.
            world_->addCollisionObject(&o, GroupStaticTrigger, maskStaticTrigger);
        }
        c.inBullet_ = true;
        // Here the whole parent chain counts, since nothing else moves this object; syncCollider()
        // compares against the same sum.
        c.stamp_ = placementStamp(c.object());
    }
}

// Makes the compound from the current solids and puts the body into Bullet with its settings. The
// btRigidBody is made once and then reused, so pointers to it stay valid across rebuilds.
void PhysicsWorld::rebuild(RigidBody& b) {
    if (b.inBullet_) world_->removeRigidBody(b.body_.get());
    b.inBullet_ = false;

    const btTransform frame = bodyFrame(b);
    // Child placements are relative to the body's frame: with an unrotated body at (0, 1, 0), no
    // centre offset and a collider at (0, 3, 0), the child sits at (0, 2, 0).
    const btTransform toBody = frame.inverse();
    std::unique_ptr<btCollisionShape> shape;
    if (b.solids_.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids_.size()));
        for (Collider* c : b.solids_) {
            // Children go in the order of `solids_`, which colliderOf() relies on.
            compound->addChildShape(toBody * colliderFrame(*c, c->shapeOrigin()), c->shape_.get());
            c->stamp_ = placementStamp(c->object(), &b.object());
        }
        shape = std::move(compound);
    }

    float mass = b.mass;
    // Written as a negation so that NaN is refused too.
    if (!(mass > 0.0f)) {
        if (!b.massWarned_ && !b.isKinematic)
            engine().log.warning(fmt::format("{}: RigidBody mass {} refused (it must be > 0); it weighs 1",
                                             b.object().path(), b.mass));
        b.massWarned_ = true;
        mass = 1.0f;
    }
    // Bullet wants mass 0 for a body that forces do not move.
    const float bulletMass = b.isKinematic ? 0.0f : mass;
    btVector3 inertia(0, 0, 0);
    if (bulletMass > 0.0f) {
        // An empty shape has no extent to take inertia from. A solid ball has 2/5 * m * r * r,
        // which for r = 0.5 is 0.1 * m: mass 10 gives 1 about each axis.
        if (b.solids_.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * bulletMass); // a ball of radius 0.5
        else
            shape->calculateLocalInertia(bulletMass, inertia);
    }

    if (!b.body_) {
        btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, shape.get(), inertia);
        b.body_ = std::make_unique<btRigidBody>(info);
        b.body_->setUserIndex(KindBody);
        b.body_->setUserPointer(&b);
    } else {
        b.body_->setCollisionShape(shape.get());
        b.body_->setMassProps(bulletMass, inertia);
    }
    b.shape_ = std::move(shape); // the old shape goes only now that Bullet no longer names it
    btRigidBody& body = *b.body_;
    body.updateInertiaTensor();
    // Set before the body is added, because Bullet sorts a body by its flags on the way in.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Bullet keeps one friction and one restitution per body, so the first solid's values stand
    // for the whole compound. Without solids the former values stay.
    if (!b.solids_.empty()) {
        body.setFriction(b.solids_.front()->friction);
        body.setRestitution(b.solids_.front()->restitution);
    }
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    body.setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
    if (b.isKinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        b.velocity = b.angularVelocity = glm::vec3(0.0f);
    } else {
        body.setLinearVelocity(toBt(b.velocity));
        body.setAngularVelocity(toBt(b.angularVelocity));
    }
    world_->addRigidBody(&body, b.isKinematic ? GroupKinematic : GroupDynamic,
                         b.isKinematic ? maskKinematic : maskDynamic);
    // This must follow addRigidBody(), which gives the body the world's gravity unless the flag
    // forbids it.
    if (b.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // Also after adding: Bullet puts a body with the static flag to sleep as it joins, and a
    // kinematic one has that flag through its mass of 0. The state is forced because the plain
    // setter does not leave DISABLE_DEACTIVATION, which would keep a body that was kinematic awake
    // for good.
    if (b.isKinematic || b.neverSleep_)
        body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }

    // The copies below are what syncBody() compares with to see what code has changed since. A new
    // field that Bullet must hear about needs a copy here and a test there.
    b.inBullet_ = true;
    b.dirty_ = false;
    b.stamp_ = placementStamp(b.object());
    b.appliedMass_ = b.mass;
    b.appliedKinematic_ = b.isKinematic;
    b.appliedGravity_ = b.useGravity;
    b.appliedDrag_ = b.drag;
    b.appliedAngularDrag_ = b.angularDrag;
    b.appliedCenterOfMass_ = b.centerOfMass;
    b.writtenVelocity_ = b.velocity;
    b.writtenAngularVelocity_ = b.angularVelocity;
}

void PhysicsWorld::syncBody(RigidBody& b) {
    // Changes to the shape, the mass or the kind of body need a rebuild; placement, gravity,
    // damping and velocity can be changed on the body in place.
    bool rebuildNow = b.dirty_ || !b.inBullet_ || b.isKinematic != b.appliedKinematic_ ||
                      b.centerOfMass != b.appliedCenterOfMass_ ||
                      (!b.isKinematic && b.mass != b.appliedMass_);
    // A collider moved or was rescaled within its body, or the body itself was rescaled: the compound is
    // made again.
    if (b.solidsMoved_)
        for (std::size_t i = 0; i < b.solids_.size() && !rebuildNow; ++i)
            rebuildNow = placementStamp(b.solids_[i]->object(), &b.object()) != b.solids_[i]->stamp_;
    b.solidsMoved_ = false;
    // Only what was told of a move can have moved.
    const unsigned stamp = b.moved_ ? placementStamp(b.object()) : b.stamp_;
    b.moved_ = false;
    // The solids' own stamps leave out the body's object, so rescaling that object shows only
    // here. Going from scale 1 to 2 leaves those stamps equal, but the world scale no longer
    // matches the one the shape was built with.
    if (stamp != b.stamp_)
        for (std::size_t i = 0; i < b.solids_.size() && !rebuildNow; ++i)
            rebuildNow = b.solids_[i]->object().transform.lossyScale() != b.solids_[i]->builtScale_;
    if (rebuildNow) {
        // The body leaves Bullet before any shape is replaced, since its compound still names the
        // old ones.
        if (b.inBullet_) world_->removeRigidBody(b.body_.get());
        b.inBullet_ = false;
        for (Collider* c : b.solids_) {
            const glm::vec3 scale = c->object().transform.lossyScale();
            if (scale == c->builtScale_) continue;
            c->shape_.reset();
            c->shape_ = c->makeShape(scale, true);
            c->builtScale_ = scale;
        }
        rebuild(b);
        return;
    }
    btRigidBody& body = *b.body_;
    if (stamp != b.stamp_) {
        // Code moved the object: the body goes there. A kinematic body's velocity comes from the move.
        const btTransform frame = bodyFrame(b);
        body.setWorldTransform(frame);
        // For a kinematic body the interpolation transform stays at the old place. The gap between
        // the two is the move: 0.1 units in a step of 0.02 s becomes 5 units per second. A dynamic
        // body is teleported, so both are set and no speed arises.
        if (!b.isKinematic) {
            body.setInterpolationWorldTransform(frame);
            body.activate(true);
        }
        // Bounds must be right even without a step, since a raycast also comes straight after
        // sync().
        world_->updateSingleAabb(&body);
        b.stamp_ = stamp;
    }
    if (b.useGravity != b.appliedGravity_) {
        if (b.useGravity) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(toBt(gravity_));
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
        body.activate(true);
        b.appliedGravity_ = b.useGravity;
    }
    if (b.drag != b.appliedDrag_ || b.angularDrag != b.appliedAngularDrag_) {
        body.setDamping(dampingFor(b.drag), dampingFor(b.angularDrag));
        b.appliedDrag_ = b.drag;
        b.appliedAngularDrag_ = b.angularDrag;
    }
    // Forces do not act on a kinematic body; dropping them keeps them from striking later if it
    // turns dynamic.
    if (b.isKinematic) {
        b.pendingForce_ = b.pendingTorque_ = glm::vec3(0.0f);
        return;
    }
    // `writtenVelocity_` is the value last exchanged with Bullet. A difference means that code has
    // set the field, and only then does it override Bullet's velocity and wake the body.
    if (b.velocity != b.writtenVelocity_) {
        body.setLinearVelocity(toBt(b.velocity));
        body.activate(true);
        b.writtenVelocity_ = b.velocity;
    }
    if (b.angularVelocity != b.writtenAngularVelocity_) {
        body.setAngularVelocity(toBt(b.angularVelocity));
        body.activate(true);
        b.writtenAngularVelocity_ = b.angularVelocity;
    }
}

// For colliders with a Bullet object of their own: triggers and static solids. An equal stamp
// means that nothing up the parent chain has moved since the last look.
void PhysicsWorld::syncCollider(Collider& c) {
    const unsigned stamp = placementStamp(c.object());
    if (stamp == c.stamp_) return;
    btCollisionObject& o = *c.standalone_;
    const glm::vec3 scale = c.object().transform.lossyScale();
    if (scale != c.builtScale_) {
        // Rescaled: same object, new shape.
        const int group = o.getBroadphaseHandle()->m_collisionFilterGroup;
        const int mask = o.getBroadphaseHandle()->m_collisionFilterMask;
        auto* rb = btRigidBody::upcast(&o);
        if (rb)
            world_->removeRigidBody(rb);
        else
            world_->removeCollisionObject(&o);
        c.shape_.reset();
        c.shape_ = c.makeShape(scale, c.body_ != nullptr);
        c.builtScale_ = scale;
        o.setCollisionShape(c.shape_.get());
        if (rb)
            world_->addRigidBody(rb, group, mask);
        else
            world_->addCollisionObject(&o, group, mask);
    }
    const btTransform frame = colliderFrame(c, c.shapeOrigin());
    o.setWorldTransform(frame);
    if (auto* rb = btRigidBody::upcast(&o)) rb->setInterpolationWorldTransform(frame);
    world_->updateSingleAabb(&o);
    c.stamp_ = stamp;
}

void PhysicsWorld::sync() {
    // Only colliders told of a move since the last sync are looked at; the others stay as Bullet has them.
    // They go to Bullet in the order they joined the world, as a walk over all of them would.
    std::sort(moved_.begin(), moved_.end(),
              [](const Collider* a, const Collider* b) { return a->id_ < b->id_; });
    // This runs before placement so that a collider that changed bodies is placed anew in this
    // same sync.
    for (Collider* c : moved_) {
        // Moved to another parent: does it still belong to the same body?
        if (!c->reparented_) continue;
        c->reparented_ = false;
        if (bodyFor(*c) != c->body_) placementDirty_ = true;
    }
    // The order is needed: placement decides which solids a body has, syncBody() then builds the
    // compound from them, and single objects come last. Solids on a body have no `standalone_`, so
    // the last loop just takes them off the queue; their body has dealt with them.
    if (placementDirty_) placeColliders();
    for (RigidBody* b : bodies_)
        syncBody(*b);
    for (Collider* c : moved_) {
        c->queued_ = false;
        if (c->standalone_ && c->inBullet_) syncCollider(*c);
    }
    moved_.clear();
}

// ---- The step ---------------------------------------------------------------------------------------------

void PhysicsWorld::writeBack(RigidBody& b) {
    if (!b.inBullet_) return;
    btRigidBody& body = *b.body_;
    if (b.isKinematic) {
        // Bullet worked out the velocity of the move at the start of the step.
        b.velocity = b.writtenVelocity_ = toGlm(body.getLinearVelocity());
        b.angularVelocity = b.writtenAngularVelocity_ = toGlm(body.getAngularVelocity());
        return;
    }
    // Bullet did not move a sleeping body, so its object stays untouched and nothing below it is
    // told of a move.
    if (!body.isActive()) return;
    const btTransform& frame = body.getWorldTransform();
    const glm::quat rot = toGlm(frame.getRotation());
    // The reverse of bodyFrame(): Bullet's origin is the centre of mass, so the rotated offset is
    // taken off to get the object's own position.
    b.object().transform.setPositionAndRotation(toGlm(frame.getOrigin()) - rot * b.centerOfMass, rot);
    // The stamp is taken after the write, otherwise the next sync() would take Bullet's own move
    // for one made by code and teleport the body.
    b.stamp_ = placementStamp(b.object());
    b.moved_ = false; // the move came from Bullet
    // Field and copy are set together, so that a later difference can come only from code.
    b.velocity = b.writtenVelocity_ = toGlm(body.getLinearVelocity());
    b.angularVelocity = b.writtenAngularVelocity_ = toGlm(body.getAngularVelocity());
}

void PhysicsWorld::physicsStep(float seconds) {
    // Zero, negative and NaN durations do nothing, which also keeps the division below valid.
    if (!(seconds > 0.0f)) return;
    endingScene_ = nullptr;
    sync();
    for (RigidBody* b : bodies_) {
        if (!b->inBullet_) continue;
        btRigidBody& body = *b->body_;
        // Centre and velocities are noted before Bullet steps, because the solver changes them on
        // impact. sendContact() uses them to report how fast the two sides met, not how they
        // parted.
        b->stepCenter_ = toGlm(body.getCenterOfMassPosition());
        if (b->isKinematic) {
            // The move that this step turns into the kinematic body's velocity.
            b->stepLinear_ = toGlm(body.getWorldTransform().getOrigin() -
                                   body.getInterpolationWorldTransform().getOrigin()) /
                             seconds;
            b->stepAngular_ = glm::vec3(0.0f);
            continue;
        }
        b->stepLinear_ = toGlm(body.getLinearVelocity());
        b->stepAngular_ = toGlm(body.getAngularVelocity());
        // Forces gathered since the last step act for this one and are then cleared; waking the
        // body makes them count on a resting one.
        if (b->pendingForce_ != glm::vec3(0.0f)) {
            body.applyCentralForce(toBt(b->pendingForce_));
            body.activate(true);
        }
        if (b->pendingTorque_ != glm::vec3(0.0f)) {
            body.applyTorque(toBt(b->pendingTorque_));
            body.activate(true);
        }
        b->pendingForce_ = b->pendingTorque_ = glm::vec3(0.0f);
    }
    // Joints come after sync(), when the bodies are in Bullet at their current placements.
    for (Joint* j : joints_)
        j->beforeStep(*world_);
    // With 0 substeps allowed, Bullet makes one step of exactly `seconds` instead of saving up
    // time for fixed steps.
    world_->stepSimulation(seconds, 0, seconds);
    ++steps_;
    // All bodies are written back before any callback runs, so a callback sees the whole scene as
    // it is after the step.
    for (RigidBody* b : bodies_)
        writeBack(*b);

    // The two lists trade places every step and keep their room, so a step of touching bodies allocates
    // nothing once they have grown.
    previous_.swap(pairs_);
    collectPairs(pairs_);
    deliver(previous_);
    previous_.clear();
}

namespace {
// For a body, `index` is the compound's child index, equal to the place in its solids: index 1 of
// three gives the second. An index out of range, such as -1, is answered only when there is a
// single solid, as there is no telling which of several was meant.
Collider* colliderOf(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == KindCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != KindBody) return nullptr;
    const auto* b = static_cast<const RigidBody*>(o->getUserPointer());
    const auto& solids = b->colliders();
    if (index >= 0 && index < static_cast<int>(solids.size())) return solids[static_cast<std::size_t>(index)];
    return solids.size() == 1 ? solids.front() : nullptr;
}

// Orders pairs by low id, then high id. The sort and the binary search must both use it, or
// lookups would miss pairs that are there.
bool keyLess(std::uint64_t l1, std::uint64_t h1, std::uint64_t l2, std::uint64_t h2) {
    return l1 != l2 ? l1 < l2 : h1 < h2;
}
} // namespace

void PhysicsWorld::collectPairs(std::vector<Pair>& out) {
    out.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // Bullet keeps a manifold while the bounds overlap, so one without points is not a touch.
        if (points == 0) continue;
        // The deepest point of each pair of colliders in this manifold (a manifold holds at most four
        // points, usually of one pair); only those become pairs, so the sort below stays short.
        struct Candidate {
            Collider* a;
            Collider* b;
            bool trigger;
            const btManifoldPoint* point;
        };
        Candidate best[MANIFOLD_CACHE_SIZE];
        int kept = 0;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* ca = colliderOf(m->getBody0(), pt.m_index0);
            Collider* cb = colliderOf(m->getBody1(), pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            const bool trigger = ca->builtTrigger_ || cb->builtTrigger_;
            // A trigger counts overlap; solids count from the contact distance at which the solver acts.
            if (trigger && pt.getDistance() > 0.0f) continue;
            // Each point adds at most one candidate, so `best` cannot overflow.
            int k = 0;
            while (k < kept && !(best[k].a == ca && best[k].b == cb))
                ++k;
            if (k == kept)
                best[kept++] = {ca, cb, trigger, &pt};
            else if (pt.getDistance() < best[k].point->getDistance())
                best[k].point = &pt;
        }
        for (int k = 0; k < kept; ++k) {
            Collider* ca = best[k].a;
            Collider* cb = best[k].b;
            const btManifoldPoint& pt = *best[k].point;
            const bool trigger = best[k].trigger;
            const float distance = pt.getDistance();
            // The lower id goes first, so a pair has one key whichever way Bullet orders it: ids 7
            // and 3 give (3, 7). The normal is turned along with the swap and so points towards
            // the collider with the lower id.
            const bool aLow = ca->id_ < cb->id_;
            const glm::vec3 normalOnB = toGlm(pt.m_normalWorldOnB); // from B towards A
            Pair p{aLow ? ca->id_ : cb->id_,
                   aLow ? cb->id_ : ca->id_,
                   Ref<Collider>(aLow ? ca : cb),
                   Ref<Collider>(aLow ? cb : ca),
                   trigger,
                   false,
                   (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB())) * 0.5f,
                   aLow ? normalOnB : -normalOnB,
                   distance};
            out.push_back(std::move(p));
        }
    }
    // Two colliders may share several manifolds. Equal keys sort by distance, with -0.03 before
    // -0.01, so the deepest comes first and is the one that unique() keeps.
    std::sort(out.begin(), out.end(), [](const Pair& x, const Pair& y) {
        if (x.low != y.low || x.high != y.high) return keyLess(x.low, x.high, y.low, y.high);
        return x.distance < y.distance;
    });
    // Keep the deepest point of each pair.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Pair& x, const Pair& y) { return x.low == y.low && x.high == y.high; }),
              out.end());
}

namespace {
// Needs a list sorted by keyLess(). Both lists are: collectPairs() sorts, and erasing pairs keeps
// the order.
template <class Pairs> auto findPair(Pairs& pairs, std::uint64_t low, std::uint64_t high) {
    auto it = std::lower_bound(
        pairs.begin(), pairs.end(), std::make_pair(low, high),
        [](const auto& p, const auto& k) { return keyLess(p.low, p.high, k.first, k.second); });
    return it != pairs.end() && it->low == low && it->high == high ? it : pairs.end();
}
} // namespace

bool PhysicsWorld::stillTouching(std::uint64_t low, std::uint64_t high) const {
    return findPair(pairs_, low, high) != pairs_.end();
}

void PhysicsWorld::deliver(std::vector<Pair>& previous) {
    // A pair that was announced earlier stays announced, so a lasting touch is reported once. An
    // overlap that lasts through steps 1 to 3 gives an enter in step 1 and a leave in step 4.
    for (Pair& p : pairs_) {
        auto it = findPair(previous, p.low, p.high);
        if (it != previous.end()) p.announced = it->announced;
    }
    // 1. Leaves: trigger pairs of the last step that no longer overlap.
    for (Pair& p : previous) {
        if (!p.trigger || !p.announced || stillTouching(p.low, p.high)) continue;
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? p.a.get() : p.b.get();
            Collider* other = side == 0 ? p.b.get() : p.a.get();
            // The first side's callback may have destroyed either collider; then the second side
            // hears nothing.
            if (!self || !other) break;
            RigidBody* body = self->attachedRigidBody();
            sendTrigger(*self, body ? &body->object() : nullptr, *other, false);
        }
    }
    // 2. Enters and 3. contacts, both for pairs new this step. A callback may remove pairs: look each up
    // again.
    fresh_.clear();
    for (const Pair& p : pairs_)
        if (!p.announced) fresh_.emplace_back(p.low, p.high);
    // Pass 0 delivers trigger enters and pass 1 contacts, so all enters of a step come before its
    // contacts.
    for (int pass = 0; pass < 2; ++pass) {
        const bool triggers = pass == 0;
        for (std::size_t i = 0; i < fresh_.size(); ++i) {
            const auto [low, high] = fresh_[i];
            auto it = findPair(pairs_, low, high);
            if (it == pairs_.end() || it->announced || it->trigger != triggers) continue;
            // Marked before the callbacks run, because the iterator may be invalid after them. The
            // pair's data is copied below for the same reason.
            it->announced = true;
            const Ref<Collider> a = it->a, b = it->b;
            const glm::vec3 point = it->point, normalOnA = it->normalOnA;
            for (int side = 0; side < 2; ++side) {
                // Checked before each side: the first callback may have destroyed a collider,
                // taken it out of the world or ended the pair.
                if (!a || !b || !a->inWorld() || !b->inWorld() || !stillTouching(low, high)) break;
                Collider& self = side == 0 ? *a : *b;
                Collider& other = side == 0 ? *b : *a;
                if (triggers) {
                    RigidBody* body = self.attachedRigidBody();
                    sendTrigger(self, body ? &body->object() : nullptr, other, true);
                } else {
                    // Turning the normal for the second side makes it point from `other` towards
                    // `self` for both receivers.
                    sendContact(self, other, point, side == 0 ? normalOnA : -normalOnA);
                }
            }
        }
    }
}

bool PhysicsWorld::quietFor(const SceneObject& o) const {
    // Lasts from sceneEnding() until the next scene starts or the next step begins, whichever
    // comes first.
    return endingScene_ && &o.scene() == endingScene_;
}

namespace {
/** Calls `hook` on every live behaviour of `o`, re-checking each (and `alive`) before its call. */
template <class Hook, class Alive>
void callBehaviours(SceneObject& o, const char* what, const Hook& hook, const Alive& alive) {
    // The usual handful of behaviours is held on the stack; a callback may deliver events of its own.
    constexpr std::size_t inPlace = 8;
    // The behaviours are noted before the first call, because a callback may add or remove some.
    // One added meanwhile does not hear this event, and one removed is skipped through its Ref.
    std::array<Ref<Behaviour>, inPlace> few;
    std::vector<Ref<Behaviour>> many;
    const std::size_t n = o.behaviours().size();
    if (n > inPlace) many.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = o.behaviours()[i].get();
        if (n > inPlace)
            many.emplace_back(b);
        else
            few[i] = Ref<Behaviour>(b);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!alive()) return;
        Behaviour* b = n > inPlace ? many[i].get() : few[i].get();
        if (b && b->isActiveAndEnabled()) b->world().guard(*b, what, [&] { hook(*b); });
    }
}
} // namespace

// The event goes to the collider's object and to its body's object. The body's object is passed in
// because remove() has already detached the collider and looked its body up beforehand.
void PhysicsWorld::sendTrigger(Collider& self, SceneObject* selfBody, Collider& other, bool enter) {
    Ref<Collider> selfRef(self), otherRef(other);
    Ref<SceneObject> receivers[2] = {Ref<SceneObject>(self.object()), Ref<SceneObject>(selfBody)};
    // With the body on the collider's own object, the event is delivered once.
    if (selfBody == &self.object()) receivers[1].reset();
    auto alive = [&] { return selfRef && otherRef; };
    for (Ref<SceneObject>& r : receivers) {
        SceneObject* o = r.get();
        if (!o || !alive() || quietFor(*o)) continue;
        callBehaviours(
            *o, enter ? "onTriggerEnter" : "onTriggerLeave",
            [&](Behaviour& b) {
                if (enter)
                    b.onTriggerEnter(*otherRef);
                else
                    b.onTriggerLeave(*otherRef);
            },
            alive);
    }
}

void PhysicsWorld::sendContact(Collider& self, Collider& other, const glm::vec3& point,
                               const glm::vec3& normal) {
    Ref<Collider> selfRef(self), otherRef(other);
    // Speed of the touching point: the body's velocity plus spin cross arm. A spin of (0, 0, 2)
    // with the point 1 unit along x from the centre adds (0, 2, 0). Without a body in Bullet the
    // point counts as still.
    auto stepVelocity = [&](const Collider& c) {
        const RigidBody* b = c.attachedRigidBody();
        if (!b || !b->inBullet_) return glm::vec3(0.0f);
        return b->stepLinear_ + glm::cross(b->stepAngular_, point - b->stepCenter_);
    };
    Contact contact;
    contact.other = &other;
    contact.otherObject = &other.object();
    RigidBody* otherBody = other.attachedRigidBody();
    contact.otherBody = otherBody ? &otherBody->object() : nullptr;
    // The speed of `self` as seen from `other`: falling at 3 onto static ground gives (0, -3, 0),
    // against a normal of (0, 1, 0).
    contact.relativeVelocity = stepVelocity(self) - stepVelocity(other);
    contact.point = point;
    contact.normal = normal;
    RigidBody* selfBody = self.attachedRigidBody();
    Ref<SceneObject> receivers[2] = {Ref<SceneObject>(self.object()),
                                     Ref<SceneObject>(selfBody ? &selfBody->object() : nullptr)};
    if (selfBody && &selfBody->object() == &self.object()) receivers[1].reset();
    Ref<SceneObject> otherObject(other.object());
    Ref<SceneObject> otherBodyObject(contact.otherBody);
    // The contact holds plain pointers to the other collider, its object and its body's object.
    // Each has a Ref here, and delivery stops once one of them is gone.
    auto alive = [&] {
        return selfRef && otherRef && otherObject && (!contact.otherBody || otherBodyObject);
    };
    for (Ref<SceneObject>& r : receivers) {
        SceneObject* o = r.get();
        if (!o || !alive() || quietFor(*o)) continue;
        callBehaviours(
            *o, "onContact", [&](Behaviour& b) { b.onContact(contact); }, alive);
    }
}

// ---- Scenes -----------------------------------------------------------------------------------------------

void PhysicsWorld::sceneEnding(Scene& scene) {
    // Objects of an ending scene hear nothing more while their colliders leave.
    endingScene_ = &scene;
}

void PhysicsWorld::sceneStarted(Scene&) {
    endingScene_ = nullptr;
}

// ---- Queries ----------------------------------------------------------------------------------------------

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, const RigidBody* ignore) {
    const float len = glm::length(direction);
    // A direction of zero length or a NaN is refused before the division. On this path, and on a
    // miss, `hit` is left as it was.
    if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
    // Moves made since the last step reach Bullet first, so the ray meets things where they are
    // now.
    sync();
    const glm::vec3 dir = direction / len;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    SolidRayCallback cb(from, to, ignore && ignore->inBullet_ ? ignore->body_.get() : nullptr);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // May be null when a body has several solids and no valid child index; the hit then still has
    // its point, normal and distance.
    Collider* c = colliderOf(cb.m_collisionObject, cb.childIndex);
    hit.collider = c;
    hit.object = c ? &c->object() : nullptr;
    RigidBody* body = c ? c->attachedRigidBody() : nullptr;
    hit.body = body ? &body->object() : nullptr;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = toGlm(cb.m_hitNormalWorld);
    // The fraction is of the ray's whole length, and the direction was normalised, so this is in
    // world units: direction (0, 0, 5), maximum 10 and fraction 0.25 give 2.5.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}
