#include "platform/vehicle/VehicleKeyInput.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"

#include <algorithm>
#include <cmath>

void VehicleKeyInput::describe(Describer& d) {
    d.field("vehicle", vehicle);
    d.field("tiltSensitivity", tiltSensitivity);
    d.field("tiltDeadZone", tiltDeadZone);
}

void VehicleKeyInput::onFrame() {
    if (!vehicle) vehicle = object().getInParent<VehicleController>();
    if (!vehicle) return;
    Input& keys = engine().service<Input>();
    // While the game runs the arrows drive; under a frozen panel they move the menu's focus.
    if (time().timeScale() >= 0.01f) keys.driveWithArrows();
    auto held = [&](Key a, Key b) { return keys.keyHeld(a) || keys.keyHeld(b) ? 1.0f : 0.0f; };
    VehicleInput in;
    in.throttle = held(Key::Up, Key::W) - held(Key::Down, Key::S);
    in.steer = held(Key::Right, Key::D) - held(Key::Left, Key::A);
    in.brake = keys.keyHeld(Key::Space) ? 1.0f : 0.0f;
    if (VehicleSettings::of(engine()).tiltSteering) {
        const float x = keys.tilt().x;
        if (std::fabs(x) > tiltDeadZone) in.steer += std::clamp(x * tiltSensitivity, -1.0f, 1.0f);
    }
    vehicle->setInput(*this, in);
}

void VehicleKeyInput::onDisable() {
    if (vehicle) vehicle->clearInput(*this);
}
