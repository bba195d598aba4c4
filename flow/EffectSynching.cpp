/*
 * Lets the first copy claim the slot and destroys later ones; the slot is tested before it is
 * claimed, or the first copy would count as a duplicate.
 */
#include "flow/EffectSynching.h"

#include "platform/core/Engine.h"

Ref<EffectSynching>& EffectSynching::instance(Engine& engine) {
    return engine.slots.get<Ref<EffectSynching>>();
}

void EffectSynching::onCreate() {
    const bool duplicate = static_cast<bool>(instance(engine()));
    if (!duplicate) instance(engine()) = this;
    engine().keepAcrossScenes(object());
    if (duplicate) engine().destroy(object());
}
