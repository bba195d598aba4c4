// JetSki: drives the two water craft, the jet ski and the boat (`isBoat`), without wheel physics. The craft
// moves itself along its own forward axis every physics step; the throttle comes from the forward and
// reverse controls (Move, StopMoving) and the steering from the on-screen stick (JoyStick::inputVector).
// The sea is a floor at height `minY` that the craft is never left under: below it, it is lifted back and
// loses all velocity. The jet ski (never the boat) jumps by itself at random moments, every 1 to 2
// seconds, when it is almost at full throttle, and dips its nose when it lands. Pitch and roll follow
// speed and steering for show, and the motor sound's pitch follows speed.
//
// The first contact with a body tagged "Terrain" stops the craft's own motion for good (`stop`), and so
// does crossing a play-area boundary (the trigger volumes with Boundaries), which switches the vehicle
// camera off at the same moment. The frame update (throttle state, floor, motor sound) goes on.
//
// Throttle: Move(true) goes forward, or only cancels reverse when reversing; Move(false) reverses;
// StopMoving lets go. `forward` and `reverse` are never both set.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/WaterVehicle.h"

class JetSki : public WaterVehicle {
public:
    float minY = 0.0f;
    float maxSpeed = 0.0f;
    float maxSpeedAngle = 0.0f;
    float jumpForce = 0.0f;
    float sizeFactor = 0.0f;
    AudioClipHandle jumpSound;
    AudioClipHandle hitSound;
    Ref<AudioSource> effectAudio;
    bool isBoat = false;

    Ref<RigidBody> rBody;
    Ref<AudioSource> myAudio;

    float currentSpeed = 0.0f;
    float currentTurnAngle = 0.0f;
    float currentSpeedAngle = 0.0f;
    float currentMinY = 0.0f;
    int zRotation = 0;
    int moreTurn = 0;
    bool forward = false;
    bool reverse = false;
    bool jump = false;
    bool lerp = false;
    bool stop = false;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onContact(const Contact& contact) override;
    void onTriggerEnter(Collider& volume) override;

    void Move(bool fwd);
    void StopMoving();
    void StartJump();

    // ---- WaterVehicle: the controls as an autopilot holds them ----
    void steerByStick(float x) override;
    void holdThrottle(int direction) override;
    float throttleState() const override { return currentSpeed; }
    bool canMove() const override { return !stop; }
    float stickHeld() const override;
    int throttleHeld() const override { return forward ? 1 : reverse ? -1 : 0; }

private:
    void scheduleJump();
};
