// Boundaries: on the trigger volumes at the edge of the play area. When the player's vehicle crosses one,
// the vehicle and the vehicle camera are switched off at once and, three seconds (scaled) later, the run
// ends through GameOverCall.
#pragma once

#include "platform/core/SceneObject.h"

class Boundaries : public Behaviour {
public:
    void describe(Describer& d) override;
    void onTriggerEnter(Collider& other) override;
    /** Ends the run by setting the gameplay flag `gameOver`, as the contact triggers do. */
    void GameOverCall();
};
