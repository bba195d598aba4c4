// VehicleAutopilot: drives a vehicle controller to a target object and stops there. It steers towards the
// target, holds `cruiseSpeed` (slower in tight turns and when it gets close), turns on full lock when the
// target is behind, backs up when it is stuck, and brakes to a stop once within `stopRadius` (measured on
// the ground plane). It gives up after `giveUpAfter` seconds of scaled time and then only holds the brake.
// The runner's `drive` command and the headless level playtest use it.
//
//     auto& pilot = car.add<VehicleAutopilot>();
//     pilot.target = Ref<SceneObject>(parkingBay);
//     while (!pilot.finished()) engine.runFrame(1.0f / 60);
//     if (pilot.arrived()) ...
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class SceneObject;
class VehicleController;

class VehicleAutopilot : public Behaviour {
public:
    Ref<SceneObject> target;
    /** The controller driven; when not set, the first one on this object or its ancestors. */
    Ref<VehicleController> vehicle;
    float stopRadius = 3.0f;
    float cruiseSpeed = 35.0f; // km/h
    float giveUpAfter = 60.0f; // seconds

    void describe(Describer& d) override;
    void onPhysicsStep() override;
    void onDisable() override;

    bool arrived() const { return state_ == State::Arrived; }
    bool gaveUp() const { return state_ == State::GaveUp; }
    bool finished() const { return state_ != State::Driving; }
    /** Seconds of scaled time since the drive began. */
    float elapsed() const { return elapsed_; }
    /** Distance to the target on the ground plane, at the last physics step. */
    float distance() const { return distance_; }

private:
    enum class State { Driving, Arrived, GaveUp };

    State state_ = State::Driving;
    float elapsed_ = 0.0f;
    float distance_ = 0.0f;
    float stuckFor_ = 0.0f;
    float backingFor_ = 0.0f;
    float backingSteer_ = 0.0f;
};
