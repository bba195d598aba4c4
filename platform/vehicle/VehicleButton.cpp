/*
 * Keeps the id of each pointer pressed on the button, once per pointer, so that held() stays true
 * until the last one lifts.
 */
#include "platform/vehicle/VehicleButton.h"

#include "platform/ui/PointerEvent.h"

#include <algorithm>

void VehicleButton::onPointerPress(const PointerEvent& e) {
    if (std::find(fingers_.begin(), fingers_.end(), e.pointerId) == fingers_.end())
        fingers_.push_back(e.pointerId);
}

void VehicleButton::onPointerRelease(const PointerEvent& e) {
    fingers_.erase(std::remove(fingers_.begin(), fingers_.end(), e.pointerId), fingers_.end());
}

void VehicleButton::onDisable() {
    fingers_.clear();
}
