/*
 * Shows the controls of the current steering mode each frame, then reads them into a VehicleInput
 * filed under this component. The mode is applied before the reading, so a control hidden in this
 * frame no longer counts. onDisable withdraws the input, or the last one would stay with the
 * vehicle.
 */
#include "platform/vehicle/VehicleTouchControls.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/VehicleButton.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "platform/vehicle/VehicleSteeringWheel.h"

void VehicleTouchControls::describe(Describer& d) {
    d.field("vehicle", vehicle);
    d.field("left", left);
    d.field("right", right);
    d.field("gas", gas);
    d.field("brake", brake);
    d.field("wheel", wheel);
}

void VehicleTouchControls::onFrame() {
    const bool tilt = VehicleSettings::of(engine()).tiltSteering;
    // Tilt wins when both switches are on, so at most one of the two modes is true.
    const bool wheelMode = VehicleSettings::of(engine()).steeringWheel && !tilt;
    const bool buttonMode = !VehicleSettings::of(engine()).steeringWheel && !tilt;
    if (left) left->object().setActive(buttonMode);
    if (right) right->object().setActive(buttonMode);
    if (wheel) wheel->object().setActive(wheelMode);

    if (!vehicle) vehicle = engine().findFirst<VehicleController>();
    if (!vehicle) return;
    auto held = [](const Ref<VehicleButton>& b) {
        // A missing, hidden or disabled button reads as 0, even if a finger was on it when it was
        // hidden.
        return b && b->isActiveAndEnabled() && b->held() ? 1.0f : 0.0f;
    };
    VehicleInput in;
    if (buttonMode) in.steer = held(right) - held(left);
    if (wheelMode && wheel) in.steer = wheel->steer();
    in.throttle = held(gas) - held(brake);
    vehicle->setInput(*this, in);
}

void VehicleTouchControls::onDisable() {
    if (vehicle) vehicle->clearInput(*this);
}
