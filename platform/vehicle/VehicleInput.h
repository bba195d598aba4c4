// VehicleInput: what a driver asks of a vehicle in one moment. Every source (the key and tilt reader, the
// on-screen controls, an autopilot, a test) hands its own to the vehicle controller, which adds them up.
//
//     VehicleInput in;
//     in.throttle = 1.0f;                 // full gas; -1 brakes and then reverses
//     in.steer = -0.5f;                   // half left
//     vehicle.setInput(*this, in);
#pragma once

struct VehicleInput {
    /** -1 full left ... 1 full right. */
    float steer = 0.0f;
    /** -1 ... 1: forward gas; backwards it brakes while the car rolls forward, then reverses. */
    float throttle = 0.0f;
    /** 0 ... 1 of the full brake. */
    float brake = 0.0f;
    /** Locks the wheels marked for the handbrake. */
    bool handbrake = false;
};
