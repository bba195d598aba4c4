// HiderInTime: on an object with a skinned mesh and a WeaponHide. `hide(t)` waits t seconds of scaled time,
// then stops WeaponHide from following the animation and stops drawing the mesh; `restore` lets WeaponHide
// follow the animation again (the mesh shows when the next frame's state tag says so). Every hide runs its
// own wait; none is cancelled, not even by a restore.
#pragma once

#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

class HiderInTime : public Behaviour {
public:
    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;

    void hide(float t);
    void restore();

private:
    Routine hideAfter(float t);
};
