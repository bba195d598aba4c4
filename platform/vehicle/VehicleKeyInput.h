// VehicleKeyInput: drives a vehicle controller from the keyboard, and from the device tilt while the
// vehicle settings' tilt steering is on. Keys work in every control mode:
//   Up / W      gas                  Left / A    steer left
//   Down / S    brake, then reverse  Right / D   steer right
//   Space       brake
// Tilt steers with the sideways tilt (x, in units of g) times `tiltSensitivity`, ignoring less than
// `tiltDeadZone`.
//
//     car.add<VehicleKeyInput>();      // drives the VehicleController on its object or above it
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class VehicleController;

class VehicleKeyInput : public Behaviour {
public:
    /** The controller driven; when not set, the first one on this object or its ancestors. */
    Ref<VehicleController> vehicle;
    float tiltSensitivity = 2.5f;
    float tiltDeadZone = 0.05f;

    void describe(Describer& d) override;
    void onFrame() override;
    void onDisable() override;
};
