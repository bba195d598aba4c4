// Autopilot: what every autopilot shares: the target it drives to, the radius that counts as there, the
// time it gives up after, and the state of the drive (driving, arrived, gave up) with its elapsed time
// and last distance. VehicleAutopilot drives a road vehicle's controller, WaterAutopilot a craft's own
// controls; the runner's `drive` and the level playtest ask either the same questions.
//
//     Autopilot& pilot = ...;                        // either kind
//     while (!pilot.finished()) engine.runFrame(1.0f / 60);
//     if (pilot.arrived()) ...
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class SceneObject;

class Autopilot : public Behaviour {
public:
    Ref<SceneObject> target;
    float stopRadius = 3.0f;
    float giveUpAfter = 60.0f; // seconds of scaled time

    /** The shared fields; a kind of autopilot describes its own after calling this. */
    void describe(Describer& d) override;

    bool arrived() const { return state_ == State::Arrived; }
    bool gaveUp() const { return state_ == State::GaveUp; }
    bool finished() const { return state_ != State::Driving; }
    /** Seconds of scaled time since the drive began. */
    float elapsed() const { return elapsed_; }
    /** Distance to the target on the ground plane, at the last physics step. */
    float distance() const { return distance_; }

protected:
    enum class State { Driving, Arrived, GaveUp };

    State state_ = State::Driving;
    float elapsed_ = 0.0f;
    float distance_ = 0.0f;
};
