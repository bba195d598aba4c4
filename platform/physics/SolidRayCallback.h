// SolidRayCallback: the closest solid hit of a ray in the Bullet world, skipping triggers and one object
// (a car's own chassis, say). Used by PhysicsWorld::raycast and the car's wheel rays; physics and vehicle
// modules only.
#pragma once

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
    SolidRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), skip_(skip) {
        // Exact hits on big boxes: the default cast is coarse there.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == skip_ || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    /** Remembers which child of a compound shape was hit. */
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        childIndex = child;
        return f;
    }

    const btCollisionObject* skip_;
    int childIndex = -1;
};
