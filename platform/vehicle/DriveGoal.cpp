/*
 * Finds the next goal by asking a scene's behaviours in turn, and sizes goals from trigger
 * volumes.
 */
#include "platform/vehicle/DriveGoal.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Copies the position as it is now: if the object moves later, the goal must be made again.
DriveGoal DriveGoal::at(const SceneObject& o, float radius, float stay) {
    DriveGoal g;
    g.object = &o;
    g.point = o.transform.position();
    g.radius = radius;
    g.stay = stay;
    return g;
}

bool findDriveGoal(const Scene& scene, DriveGoal& goal) {
    std::vector<SceneObject*> objects;
    for (SceneObject* root : scene.roots())
        root->collectSubtree(objects);
    for (SceneObject* o : objects) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& b : o->behaviours()) {
            if (!b->isActiveAndEnabled()) continue;
            const auto* source = dynamic_cast<const DriveGoalSource*>(b.get());
            // A source without a goal at the moment does not end the search; the next one is
            // asked.
            if (source && source->driveGoal(goal)) return true;
        }
    }
    return false;
}

float triggerRadius(const SceneObject& o, float fallback) {
    const glm::vec3 scale = o.transform.lossyScale();
    for (const auto& b : o.behaviours()) {
        // A box of x 4 and z 6 scaled by 0.5 along z measures 4 by 3, giving 1.5. Absolute values
        // keep mirrored scales positive.
        if (const auto* box = dynamic_cast<const BoxCollider*>(b.get()); box && box->isTrigger)
            return 0.5f * std::min(std::fabs(box->size.x * scale.x), std::fabs(box->size.z * scale.z));
        if (const auto* ball = dynamic_cast<const SphereCollider*>(b.get()); ball && ball->isTrigger)
            return ball->radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    }
    return fallback;
}
