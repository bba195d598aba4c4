// VehicleKeyInput: drives a vehicle controller from the keyboard, and from the device tilt while the
// vehicle settings' tilt steering is on. Keys work in every control mode:
//   Up / W      gas                  Left / A    steer left
//   Down / S    brake, then reverse  Right / D   steer right
//   Space       brake
// Tilt steers with the sideways tilt (x, in units of g) times `tiltSensitivity`, ignoring less than
// `tiltDeadZone`. A game controller drives through the same keys (its stick and d-pad steer, its right
// trigger is the gas and its left trigger the brake: platform/window/SdlEvents.h).
//
// On a water craft (a WaterVehicle and no VehicleController) the same keys work its own controls, as a
// finger would: gas holds the forward control, brake the reverse control, and the steering keys hold the
// stick at full lock. The keys touch the controls only when what they hold changes, so the on-screen
// controls keep working beside them.
//
//     car.add<VehicleKeyInput>();      // drives the VehicleController (or the WaterVehicle) on its object
//                                      // or above it
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class Input;
class VehicleController;
class WaterVehicle;

class VehicleKeyInput : public Behaviour {
public:
    /** The controller driven; when not set, the first one on this object or its ancestors. */
    Ref<VehicleController> vehicle;
    /** The water craft driven when there is no controller; when not set, the first on this object or above.
     */
    Ref<WaterVehicle> craft;
    float tiltSensitivity = 2.5f;
    float tiltDeadZone = 0.05f;

    void describe(Describer& d) override;
    void onFrame() override;
    void onDisable() override;

private:
    void driveCraft(WaterVehicle& craft, const Input& keys);

    int craftThrottle_ = 0;      // the craft's control that the keys hold: 1 forward, -1 reverse, 0 none
    bool craftSteering_ = false; // the keys hold the craft's stick over
};
