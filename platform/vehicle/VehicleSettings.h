// VehicleSettings: the steering switches of the road vehicles, set by the gameplay controller's
// control-mode button and read by the on-screen controls and the tilt reader.
//   neither on       on-screen left and right buttons
//   steeringWheel    an on-screen steering wheel that the finger turns
//   tiltSteering     tilting the device steers (the buttons and the wheel are hidden)
// Keys steer in every mode. Both switches are off when an engine starts; they are process-wide for the
// game, so they live in the engine's slot store and survive scene changes.
//
//     VehicleSettings::of(engine()).tiltSteering = false;
//     VehicleSettings::of(engine()).steeringWheel = true;
#pragma once

class Engine;

struct VehicleSettings {
    bool tiltSteering = false;
    bool steeringWheel = false;

    /** The switches of `engine`. */
    static VehicleSettings& of(Engine& engine);
};
