// TriggerGameOver: on a road vehicle's body, ends the run two seconds (scaled) after the body touches
// anything but the ground ("Terrain") or another part of the player's vehicle ("PlayerCar").
#pragma once

#include "platform/core/SceneObject.h"

class TriggerGameOver : public Behaviour {
public:
    void describe(Describer& d) override;
    void onContact(const Contact& contact) override;
    void GameOverCall();
};
