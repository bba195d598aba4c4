/*
 * Cuts Bullet's per-step work by keeping a separate list of the objects that can move, wake or
 * detect. The add and remove overrides let Bullet do its own bookkeeping first and then update
 * that list, which is sorted by place in Bullet's array when it is next read. The island manager
 * below shares the list and takes the place of the stock one, so both must see the same objects in
 * the same order.
 */
#include "platform/physics/LevelDynamicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <algorithm>
#include <vector>

namespace {

/** A static solid never wakes, moves or joins an island; everything else may. */
bool staticSolid(const btCollisionObject& o) {
    // A rigid body of mass 0 carries Bullet's static flag even when it is kinematic, hence the
    // second test. A static trigger gives no contact response, so it does not count as a solid and
    // stays in the walks.
    return o.isStaticObject() && !o.isKinematicObject() && o.hasContactResponse();
}

} // namespace

/**
 * The collision objects of the world that are not static solids, in the order of Bullet's own array (kept
 * sorted lazily: adding or removing any object may move others in that array). Static solids get once,
 * when they join, the island marks that Bullet's walks would give them every step.
 */
class LevelDynamicsWorld::MovingObjects {
public:
    const std::vector<btCollisionObject*>& inOrder() {
        if (unsorted_) {
            std::sort(objects_.begin(), objects_.end(),
                      [](const btCollisionObject* a, const btCollisionObject* b) {
                          return a->getWorldArrayIndex() < b->getWorldArrayIndex();
                      });
            unsorted_ = false;
        }
        return objects_;
    }
    void added(btCollisionObject& o) {
        // Any change of Bullet's array may move an object's place in it.
        unsorted_ = true;
        // These marks are what the two island walks would leave on a static object. Set once here,
        // they let the object stay out of the list for good.
        if (staticSolid(o)) {
            o.setIslandTag(-1);
            o.setCompanionId(-2);
            o.setHitFraction(1.0f);
            return;
        }
        // Bullet's addRigidBody() calls the virtual addCollisionObject(), so one body can arrive
        // here twice; the search keeps it from being listed twice.
        if (std::find(objects_.begin(), objects_.end(), &o) == objects_.end()) objects_.push_back(&o);
    }
    void removed(btCollisionObject& o) {
        unsorted_ = true;
        // Finding nothing is normal: static solids were not listed, and Bullet's nested remove
        // calls may have taken the object out already.
        auto it = std::find(objects_.begin(), objects_.end(), &o);
        if (it != objects_.end()) objects_.erase(it);
    }

private:
    std::vector<btCollisionObject*> objects_;
    bool unsorted_ = false;
};

/** Bullet's island building, walking the moving objects only (what it does to static solids is done). */
class LevelDynamicsWorld::MovingIslands : public btSimulationIslandManager {
public:
    explicit MovingIslands(MovingObjects& moving) : moving_(moving) {}

    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override {
        int index = 0;
        for (btCollisionObject* o : moving_.inOrder()) {
            // Dynamic objects get dense numbers, the union-find's element indices. For dynamic,
            // kinematic, dynamic the numbers are 0, none, 1, and initUnionFind() makes two
            // elements.
            if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
            o->setCompanionId(-1);
            o->setHitFraction(1.0f);
        }
        initUnionFind(index);
        findUnions(dispatcher, world);
    }

    void storeIslandActivationState(btCollisionWorld*) override {
        int index = 0;
        for (btCollisionObject* o : moving_.inOrder()) {
            if (!o->isStaticOrKinematicObject()) {
                // `index` must count as in updateActivationState(), or an object would read
                // another's island. The element's size field is then reused for the object's place
                // in Bullet's full array, because island building looks the object up there, not
                // in this shorter list.
                o->setIslandTag(getUnionFind().find(index));
                getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
                o->setCompanionId(-1);
                ++index;
            } else {
                o->setIslandTag(-1);
                o->setCompanionId(-2);
            }
        }
    }

private:
    MovingObjects& moving_;
};

LevelDynamicsWorld::LevelDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                       btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration),
      moving_(std::make_unique<MovingObjects>()), islands_(std::make_unique<MovingIslands>(*moving_)) {
    // Bullet made its manager with its aligned allocator, so it is destroyed and freed by hand.
    // Clearing the ownership flag keeps the base destructor from freeing the one that `islands_`
    // owns.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = islands_.get();
    m_ownsIslandManager = false;
}

// Defined here because the two nested classes are complete only in this file.
LevelDynamicsWorld::~LevelDynamicsWorld() = default;

void LevelDynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    moving_->added(*o);
}

void LevelDynamicsWorld::addRigidBody(btRigidBody* b) {
    btDiscreteDynamicsWorld::addRigidBody(b);
    moving_->added(*b);
}

void LevelDynamicsWorld::addRigidBody(btRigidBody* b, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
    moving_->added(*b);
}

void LevelDynamicsWorld::removeRigidBody(btRigidBody* b) {
    btDiscreteDynamicsWorld::removeRigidBody(b);
    moving_->removed(*b);
}

void LevelDynamicsWorld::removeCollisionObject(btCollisionObject* o) {
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    moving_->removed(*o);
}

void LevelDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void LevelDynamicsWorld::updateAabbs() {
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btCollisionObject* o : moving_->inOrder())
        if (o->isActive()) updateSingleAabb(o);
}

void LevelDynamicsWorld::saveKinematicState(btScalar step) {
    for (btCollisionObject* o : moving_->inOrder()) {
        // The list also holds plain collision objects such as triggers, for which upcast() gives
        // null.
        btRigidBody* body = btRigidBody::upcast(o);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(step);
    }
}
