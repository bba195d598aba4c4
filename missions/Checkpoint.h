// Checkpoint: one checkpoint of a CheckPoints course, on an object with a trigger volume. Only while armed
// does it react to the player's vehicle (an entering collider whose own object is tagged "Player" or
// "PlayerCar"): it reports the pass to the nearest CheckPoints on its object or above it, as an ordinary
// pass, a last checkpoint (LastCheckPoint) or a mid-level one (Mid_level_check_point, tested first, which
// also reveals ActiveLevelClear), and disarms itself.
#pragma once

#include "platform/core/SceneObject.h"

class Checkpoint : public Behaviour {
public:
    bool clearCheckPoint = false;
    bool LastCheckPoint = false;
    Ref<SceneObject> ActiveLevelClear;
    bool Mid_level_check_point = false;

    void describe(Describer& d) override;
    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};
