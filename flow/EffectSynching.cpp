#include "flow/EffectSynching.h"

#include "platform/runtime/Engine.h"

Ref<EffectSynching> EffectSynching::instance;

void EffectSynching::onCreate() {
    const bool duplicate = static_cast<bool>(instance);
    if (!duplicate) instance = this;
    engine().keepAcrossScenes(object());
    if (duplicate) engine().destroy(object());
}
