// VehicleButton: one on-screen driving button (left, right, gas or brake): held while a finger is down on
// it, whichever finger and however many others are down elsewhere. VehicleTouchControls reads it.
//
//     auto& gas = engine.createObject("Gas", &controls).add<VehicleButton>();   // on a widget with an Image
//     if (gas.held()) ...
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"

class VehicleButton : public Behaviour {
public:
    void onPointerPress(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;
    void onDisable() override;

    bool held() const { return !fingers_.empty(); }

private:
    std::vector<int> fingers_;
};
