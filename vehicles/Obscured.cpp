#include "vehicles/Obscured.h"

#include "platform/render/Renderer.h"

void Obscured::describe(Describer& d) {
    d.field("stoppedMaterial", stoppedMaterial);
}

void Obscured::onFrame() {
    renderers_.clear();
    object().getAllInChildren<Renderer>(renderers_, true);
    for (Renderer* r : renderers_) {
        // Compared before the renderer is given a copy of its own, which would never be the same material.
        if (r->sharedMaterial() == stoppedMaterial) continue;
        if (const MaterialHandle& own = r->material()) own->renderQueue = 2002;
    }
}
