/*
 * Walks the world's cameras once: a tagged, active one is returned at once, while the first active
 * one met is kept as fallback.
 */
#include "platform/render/MainCamera.h"

#include <vector>

#include "platform/core/World.h"
#include "platform/render/Camera.h"

Camera* findMainCamera(const World& world) {
    std::vector<Camera*> cameras;
    world.findAll<Camera>(cameras);
    Camera* first = nullptr;
    for (Camera* c : cameras) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->object().compareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}
