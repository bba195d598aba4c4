// DriveTap: where a recording reads, and a replay writes, what drives a vehicle at each physics step.
//
// It lives in the engine's slots, so it is made fresh with every engine and nothing taps a run that did not
// ask for it. A vehicle controller hands the tap the input it is about to apply (the sum of its sources, or
// nothing while it is switched off), after the sources have had their say: a recorder keeps it, a replay
// puts the recorded input in its place, so the controller drives exactly as it did, whatever order the
// behaviours of a step ran in.
//
//     DriveTap& tap = DriveTap::of(engine);
//     tap.car = [&](VehicleController& car, VehicleInput& in) { samples.push_back(in); };
#pragma once

#include <functional>

#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleInput.h"

class VehicleController;

struct DriveTap {
    /** Called by every vehicle controller at every physics step with the input it is about to apply. */
    std::function<void(VehicleController& car, VehicleInput& input)> car;

    static DriveTap& of(Engine& engine) { return engine.slots.get<DriveTap>(); }
};
