// EffectSynching: one copy of a shared effects object for the whole run. The first copy created takes the
// process-wide `instance` slot and is kept across every scene change; later copies remove their own scene
// object at creation.
#pragma once

#include "platform/core/SceneObject.h"

class EffectSynching : public Behaviour {
public:
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<EffectSynching>& instance(Engine& engine);

    void onCreate() override;
};
