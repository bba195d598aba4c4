/*
 * Reads the held keys each frame and turns them into a car's VehicleInput or a water craft's
 * control calls; the car wins when both are found. The car gets a complete input every frame,
 * filed under this component, so letting go needs no extra call. The craft gets calls that act
 * like a finger, so craftThrottle_ and craftSteering_ remember what the keys hold, and onDisable
 * gives back just that.
 */
#include "platform/vehicle/VehicleKeyInput.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/WaterVehicle.h"

#include <algorithm>
#include <cmath>

void VehicleKeyInput::describe(Describer& d) {
    d.field("vehicle", vehicle);
    d.field("craft", craft);
    d.field("tiltSensitivity", tiltSensitivity);
    d.field("tiltDeadZone", tiltDeadZone);
}

namespace {
float heldEither(const Input& keys, Key a, Key b) {
    return keys.keyHeld(a) || keys.keyHeld(b) ? 1.0f : 0.0f;
}
} // namespace

void VehicleKeyInput::onFrame() {
    if (!vehicle) vehicle = object().getInParent<VehicleController>();
    if (!vehicle && !craft) craft = object().getInParent<WaterVehicle>();
    Input& keys = engine().service<Input>();
    // While the game runs the arrows drive (a car or a water craft); under a frozen panel they move the
    // menu's focus.
    if ((vehicle || craft) && time().timeScale() >= 0.01f) keys.driveWithArrows();
    if (!vehicle) {
        if (craft) driveCraft(*craft, keys);
        return;
    }
    auto held = [&](Key a, Key b) { return heldEither(keys, a, b); };
    VehicleInput in;
    // Opposite keys cancel: Up and S together give 1 - 1 = 0.
    in.throttle = held(Key::Up, Key::W) - held(Key::Down, Key::S);
    in.steer = held(Key::Right, Key::D) - held(Key::Left, Key::A);
    in.brake = keys.keyHeld(Key::Space) ? 1.0f : 0.0f;
    if (VehicleSettings::of(engine()).tiltSteering) {
        const float x = keys.tilt().x;
        // With the default settings a tilt of 0.2 g adds 0.5 and 0.4 g reaches full lock; 0.05 g
        // or less adds nothing. Keys and tilt add up.
        if (std::fabs(x) > tiltDeadZone) in.steer += std::clamp(x * tiltSensitivity, -1.0f, 1.0f);
    }
    vehicle->setInput(*this, in);
}

void VehicleKeyInput::driveCraft(WaterVehicle& boat, const Input& keys) {
    const int throttle =
        static_cast<int>(heldEither(keys, Key::Up, Key::W) - heldEither(keys, Key::Down, Key::S));
    if (throttle != craftThrottle_) {
        boat.holdThrottle(throttle); // a key let go lets go of its control too
        craftThrottle_ = throttle;
    }
    const float steer = heldEither(keys, Key::Right, Key::D) - heldEither(keys, Key::Left, Key::A);
    if (steer != 0.0f) {
        boat.steerByStick(steer);
        craftSteering_ = true;
    } else if (craftSteering_) {
        // Centres the stick once after the keys let go; repeating it every frame would override a
        // finger on the stick.
        boat.steerByStick(0.0f);
        craftSteering_ = false;
    }
}

void VehicleKeyInput::onDisable() {
    if (vehicle) vehicle->clearInput(*this);
    if (craft) {
        if (craftThrottle_ != 0) craft->holdThrottle(0);
        if (craftSteering_) craft->steerByStick(0.0f);
    }
    // Cleared so that enabling again starts with nothing held.
    craftThrottle_ = 0;
    craftSteering_ = false;
}
