// LevelDynamicsWorld: Bullet's discrete dynamics world for a level, whose per-step walks cost nothing per
// static collider.
//
// Bullet walks every collision object at each step (saving kinematic states, updating the bounds of awake
// objects, building the simulation islands) and predicts the motion of every dynamic body, asleep or not. A
// level has thousands of static solids (the ground, rocks, walls) and a handful of moving bodies, so this
// world walks the objects that are not static solids only, in Bullet's own order, and skips the prediction
// of sleeping bodies: the same steps, bit for bit, as a stock btDiscreteDynamicsWorld (the physics trace
// test holds the two side by side, and pins one trace by its hash). A static solid is never awake,
// kinematic or part of an island; its bounds change only when the physics world moves it.
//
//     LevelDynamicsWorld world(dispatcher, broadphase, solver, configuration);
//     world.setForceUpdateAllAabbs(false);   // the physics world updates a moved static's bounds itself
//     world.stepSimulation(0.02f, 0);
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>

class LevelDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    LevelDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                       btConstraintSolver* solver, btCollisionConfiguration* configuration);
    ~LevelDynamicsWorld() override;

    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void addRigidBody(btRigidBody* b) override;
    void addRigidBody(btRigidBody* b, int group, int mask) override;
    void removeRigidBody(btRigidBody* b) override;
    void removeCollisionObject(btCollisionObject* o) override;

    /**
     * Bullet predicts the next placement of every dynamic body, asleep or not. A sleeping body has no
     * velocity (Bullet clears it when the island falls asleep), so its prediction is its placement: skip
     * it, and a resting ragdoll costs nothing here. Awake bodies go exactly as Bullet does them.
     */
    void predictUnconstraintMotion(btScalar timeStep) override;
    void updateAabbs() override;

protected:
    void saveKinematicState(btScalar step) override;

private:
    class MovingObjects;
    class MovingIslands;

    std::unique_ptr<MovingObjects> moving_;
    std::unique_ptr<MovingIslands> islands_;
};
