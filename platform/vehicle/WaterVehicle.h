// WaterVehicle: a vehicle that is driven like the water craft, by an on-screen steering stick and a
// forward and a reverse control, with no wheels. A game behaviour that drives such a craft derives from it,
// so that an autopilot (WaterAutopilot) and the runner's `drive` can steer it through those same controls.
//
//     class Craft : public WaterVehicle {
//         void steerByStick(float x) override { stickX = x; }      // as if the stick were held at x
//         void holdThrottle(int direction) override { ... }         // as if a control were held (or none)
//         float throttleState() const override { return currentSpeed; }
//         float stickHeld() const override { return stickX; }
//         int throttleHeld() const override { return forward ? 1 : reverse ? -1 : 0; }
//         bool canMove() const override { return !stop; }
//     };
#pragma once

#include "platform/core/Behaviour.h"

class WaterVehicle : public Behaviour {
public:
    /** Holds the steering stick at `x`: -1 full left ... 1 full right (0: let go). */
    virtual void steerByStick(float x) = 0;
    /** Holds the forward control (1), the reverse control (-1), or neither (0), as a player's finger would.
     */
    virtual void holdThrottle(int direction) = 0;
    /** The throttle state now: 1 full ahead, 0 at rest, negative astern. */
    virtual float throttleState() const = 0;
    /** Where the steering stick is held now (-1 ... 1), as steerByStick last left it or a finger holds it. */
    virtual float stickHeld() const = 0;
    /** The control held now: 1 forward, -1 reverse, 0 neither. */
    virtual int throttleHeld() const = 0;
    /** False once the craft can no longer move under its own power (run aground, switched off). */
    virtual bool canMove() const = 0;
};
