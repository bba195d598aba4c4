// VehicleController: a drivable road vehicle on Bullet's raycast vehicle. It sits on the object that carries
// the RigidBody (the chassis); each wheel is a child object whose placement in the prefab is where the wheel
// hub rests, and which the controller turns and spins to show the wheel (wheel objects carry no colliders).
//
//     auto& car = object.add<VehicleController>();
//     car.wheels = {{fl, true, false, false}, {fr, true, false, false},     // front: steered
//                   {rl, false, true, true}, {rr, false, true, true}};      // rear: driven, handbrake
//     car.setInput(*this, in);          // this source's input until it gives another (or goes)
//     car.setSwitchedOn(false);         // no input, engine idle, brakes on
//     float kmh = car.currentSpeed();
//
// Input is summed over its sources (each behaviour that gave one and still lives), clamped, and goes in
// on the physics step; wheel visuals and the engine sound follow on the frame. The engine pushes up to
// `topSpeed` (km/h); a backward throttle brakes while the car rolls forward and then reverses up to
// `reverseTopSpeed`; with no input a light rolling brake brings the car to rest. The steering lock narrows
// from `maxSteerAngle` at rest to `highSpeedSteerAngle` at top speed and moves at `steerSpeed` locks per
// second.
//
// The ground and the engine hold the car back as well: while its wheels are down, `rollingResistance` (a
// fraction of the car's weight, the share of the wheels on the ground) always works against its rolling,
// and with the gas let go the engine brakes the driven wheels with `engineBrakeForce`; neither ever
// pushes the car backwards. Below `restHoldSpeed` with the engine not driving, the braked wheels hold the
// car where it stands, up to the force of the brakes on them, so that a car left on a slope does not creep
// down it. All three are 0 (off) unless a vehicle's tuning sets them.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Describer.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/VehicleInput.h"

class AudioSource;
class RigidBody;
class btRaycastVehicle;
struct btVehicleRaycaster;

struct VehicleTuning {
    // Drive, in newtons (the brakes as the force they can hold against at the tyres).
    float engineForce = 4000.0f;
    float reverseForce = 2500.0f;
    float brakeForce = 6000.0f;
    float handbrakeForce = 8000.0f;
    float rollingBrakeForce = 300.0f;
    float engineBrakeForce = 0.0f;  // on the driven wheels while the gas is let go
    float rollingResistance = 0.0f; // fraction of the weight, against rolling on the ground (sand: ~0.05)
    float restHoldSpeed = 0.0f;     // km/h: below it the braked wheels hold the car still
    float topSpeed = 90.0f;         // km/h
    float reverseTopSpeed = 20.0f;  // km/h
    // Steering, in degrees.
    float maxSteerAngle = 35.0f;
    float highSpeedSteerAngle = 8.0f;
    float steerSpeed = 3.0f; // locks per second
    // Wheels and suspension (stiffness and damping per kilogram of chassis, as Bullet takes them).
    float wheelRadius = 0.36f;
    float suspensionRestLength = 0.35f;
    float suspensionStiffness = 30.0f;
    float suspensionCompression = 4.4f;
    float suspensionDamping = 2.3f;
    float maxSuspensionTravelCm = 30.0f;
    float maxSuspensionForce = 60000.0f;
    float frictionSlip = 1.8f;
    float rollInfluence = 0.1f;

    void describe(Describer& d);
};

struct VehicleWheel {
    Ref<SceneObject> wheel;
    bool steered = false;
    bool driven = false;
    bool handbrake = false;

    void describe(Describer& d);
};

class VehicleController : public Behaviour {
public:
    VehicleController();
    ~VehicleController() override;

    VehicleTuning tuning;
    std::vector<VehicleWheel> wheels;
    /** Optional: its pitch follows the speed (from `idlePitch` at rest to `topPitch` at top speed). */
    Ref<AudioSource> engineSound;
    float idlePitch = 0.6f;
    float topPitch = 1.6f;

    void describe(Describer& d) override;
    void onCreate() override;
    void onDisable() override;
    void onPhysicsStep() override;
    void onFrame() override;

    // ---- Input ----
    /** Sets the input of `source` (any live behaviour), which counts until it is replaced or `source` goes.
     */
    void setInput(const Behaviour& source, const VehicleInput& input);
    void clearInput(const Behaviour& source);
    /** The summed input used at the last physics step (zero while switched off). */
    const VehicleInput& appliedInput() const { return applied_; }

    void setSwitchedOn(bool on);
    bool switchedOn() const { return switchedOn_; }

    // ---- State ----
    /** Speed of the chassis in km/h, never negative. */
    float currentSpeed() const { return currentSpeed_; }
    /** Speed along the chassis' forward axis in km/h: negative when reversing. */
    float forwardSpeed() const { return forwardSpeed_; }
    /** The steering angle of the steered wheels now, in degrees (positive to the right). */
    float steerAngle() const { return steerAngle_; }
    /** The steering lock at the current speed, in degrees. */
    float steerLimit() const;
    /** Wheels touching the ground at the last physics step. */
    int wheelsOnGround() const { return wheelsOnGround_; }
    RigidBody* body() const { return body_.get(); }

private:
    struct Source {
        Ref<Behaviour> owner;
        VehicleInput input;
    };

    bool ensureVehicle();
    void dropVehicle();
    VehicleInput summedInput();
    void drive(const VehicleInput& in, float step);
    void holdBack(float step);
    void readState();

    bool switchedOn_ = true;
    float currentSpeed_ = 0.0f;
    float forwardSpeed_ = 0.0f;
    float steerAngle_ = 0.0f;
    float holdForce_ = 0.0f; // the brakes on the wheels at the last step, when the engine does not drive
    int wheelsOnGround_ = 0;
    VehicleInput applied_;
    std::vector<Source> sources_;
    std::vector<glm::vec3> hubs_; // wheel hubs at rest, in the chassis' frame
    Ref<RigidBody> body_;
    std::unique_ptr<btVehicleRaycaster> raycaster_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
};
