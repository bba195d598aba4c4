// Subcheckpoint: one child of a mycheckpoints course, with a trigger volume. While armed
// (`Checkpointcleared_bool`) it reports the player's vehicle driving in (an entering collider whose own
// object is tagged "Player" or "PlayerCar") to the nearest mycheckpoints on its object or above, and
// disarms. A mid-level child (`Mid_Level_Checkpoint`) ignores the player: a LevelClear zone on it decides.
#pragma once

#include "platform/core/SceneObject.h"

class Subcheckpoint : public Behaviour {
public:
    bool Checkpointcleared_bool = false;
    bool Mid_Level_Checkpoint = false;

    void describe(Describer& d) override;
    void onTriggerEnter(Collider& other) override;
};
