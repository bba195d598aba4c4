// VehicleSettings: the process-wide steering switches of the road vehicles, set by the gameplay
// controller's control-mode button and read by the on-screen controls and the tilt reader.
//   neither on       on-screen left and right buttons
//   steeringWheel    an on-screen steering wheel that the finger turns
//   tiltSteering     tilting the device steers (the buttons and the wheel are hidden)
// Keys steer in every mode. Both switches are off when the app starts.
//
//     VehicleSettings::tiltSteering = false;
//     VehicleSettings::steeringWheel = true;
#pragma once

class VehicleSettings {
public:
    static bool tiltSteering;
    static bool steeringWheel;
};
