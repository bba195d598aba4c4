// VehicleAutopilot: drives a vehicle controller to a target object and stops there. It steers towards the
// target, holds `cruiseSpeed` (slower in tight turns and when it gets close), turns on full lock when the
// target is behind, backs up when it is stuck, and brakes to a stop once within `stopRadius` (measured on
// the ground plane). It gives up after `giveUpAfter` seconds of scaled time and then only holds the brake.
// The runner's `drive` command and the headless level playtest use it.
//
//     auto& pilot = car.add<VehicleAutopilot>();
//     pilot.target = Ref<SceneObject>(parkingBay);
//     while (!pilot.finished()) engine.runFrame(1.0f / 60);
//     const bool there = pilot.arrived();   // or it gave up
#pragma once

#include "platform/vehicle/Autopilot.h"

class SceneObject;
class VehicleController;

class VehicleAutopilot : public Autopilot {
public:
    /** The controller driven; when not set, the first one on this object or its ancestors. */
    Ref<VehicleController> vehicle;
    float cruiseSpeed = 35.0f; // km/h

    void describe(Describer& d) override;
    void onPhysicsStep() override;
    void onDisable() override;

private:
    float stuckFor_ = 0.0f;
    float backingFor_ = 0.0f;
    float backingSteer_ = 0.0f;
};
