// SinkInSea: on a road vehicle (beside its VehicleController). A road vehicle does not drive on under the
// sea: once the vehicle is deeper than `depth` below the sea's surface (the height of `sea`, the level's
// object named "ocean" unless the scene sets another), it is lost. Its vehicle controller (then disabled:
// its wheels have nothing left to carry) and the vehicle camera are switched off at once, its body stops
// being pushed about (kinematic), it sinks as the wrecks do (a `Sink` on its object, enabled, or added when
// it has none), "sinking in the sea" goes to the log, and `gameOverDelay` seconds (scaled) later GameOverCall
// ends the run with the game-over panel. Without a sea it does nothing.
//
//     car.add<SinkInSea>();     // depth 0.8 m, game over 2 s after going under
#pragma once

#include "platform/core/SceneObject.h"

class SinkInSea : public Behaviour {
public:
    Ref<SceneObject> sea;
    /** Metres of water over the vehicle's base at which it is lost. */
    float depth = 0.8f;
    float gameOverDelay = 2.0f;
    /** Lost to the sea: set once, for good. */
    bool sinking = false;

    void describe(Describer& d) override;
    void onStart() override;
    void onPhysicsStep() override;
    /** Ends the run by setting the gameplay flag `gameOver`, as the failure triggers do. */
    void GameOverCall();

    /** Whether a vehicle standing at `height` is lost to a sea whose surface is at `surface`. */
    bool underSea(float height, float surface) const { return height < surface - depth; }

private:
    void goUnder();
};
