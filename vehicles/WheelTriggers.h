// WheelTriggers: a wheel's spray, on a trigger object below a vehicle's root. It shows the dust effect on
// land and the water effect in water, and neither below 10 km/h, switching each effect's object and its
// sound together. It tells land from water by the trigger volumes it enters and leaves: entering one
// tagged "Water" means water, leaving it or entering any other volume means land (volumes entered below
// 10 km/h go unnoticed; leaving is always noticed). It starts in water mode.
//
// The speed is that of the first vehicle controller on its object or above it, looked up every frame;
// without one the speed counts as 0 and both effects stay off. An effect object without an audio source
// is switched without one.
#pragma once

#include "platform/core/SceneObject.h"

class WheelTriggers : public Behaviour {
public:
    Ref<SceneObject> dustParticles;
    Ref<SceneObject> waterParticles;
    bool stopEmitting = false;
    /** True on land (dust), false in water (spray). */
    bool terrainWater = false;

    void describe(Describer& d) override;
    void onFrame() override;
    void onTriggerEnter(Collider& volume) override;
    void onTriggerLeave(Collider& volume) override;
};
