// VehicleSteeringWheel: an on-screen steering wheel that the finger turns. The widget turns with the
// finger about its own centre, up to `maxAngle` degrees each way, and springs back to straight at
// `returnSpeed` degrees per second of real time once let go. Turned counter-clockwise on screen it steers
// left.
//
//     auto& wheel = engine.createObject("Wheel", &controls).add<VehicleSteeringWheel>();  // on an Image
//     float steer = wheel.steer();    // -1 full left ... 1 full right
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"

class VehicleSteeringWheel : public Behaviour {
public:
    float maxAngle = 180.0f;
    float returnSpeed = 540.0f;

    void describe(Describer& d) override;
    void onPointerPress(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;
    void onDisable() override;
    void onFrame() override;

    float steer() const;
    /** The wheel's turn in degrees, counter-clockwise positive as the player sees it. */
    float angle() const { return angle_; }

private:
    bool pointerAngle(const PointerEvent& e, float& degrees) const;
    void show();

    float angle_ = 0.0f;
    float lastPointer_ = 0.0f;
    int finger_ = -1;
};
