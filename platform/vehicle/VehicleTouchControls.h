// VehicleTouchControls: the on-screen driving controls of a level (the prefab
// prefabs/vehicles/DriveControls.json). It shows the controls of the control mode that the vehicle
// settings select and hands what they say to the vehicle controller:
//   buttons mode (both switches off)   left and right buttons steer
//   steering-wheel mode                the wheel steers; the left and right buttons are hidden
//   tilt mode                          neither is shown (the tilt reader on the car steers)
// Gas and brake show in every mode; brake brakes and then reverses.
//
//     auto& controls = hud.add<VehicleTouchControls>();
//     controls.left = ...; controls.right = ...; controls.gas = ...; controls.brake = ...; controls.wheel =
//     ...;
//     // vehicle left unset: the first VehicleController of the running scene (the player's car)
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class VehicleButton;
class VehicleController;
class VehicleSteeringWheel;

class VehicleTouchControls : public Behaviour {
public:
    Ref<VehicleController> vehicle;
    Ref<VehicleButton> left;
    Ref<VehicleButton> right;
    Ref<VehicleButton> gas;
    Ref<VehicleButton> brake;
    Ref<VehicleSteeringWheel> wheel;

    void describe(Describer& d) override;
    void onFrame() override;
    void onDisable() override;
};
