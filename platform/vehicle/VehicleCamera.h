// VehicleCamera: the in-level driving camera. Each frame it moves behind and above its target and looks at
// it, easing its heading and height towards the target's (so bumps and turns don't jerk the view), and
// keeps the target in view on slopes and behind dunes: when the ground or a wall comes between the target
// and the wanted spot, the camera moves in front of it, and it never sinks below the ground.
//
//     auto& cam = camera.add<VehicleCamera>();
//     cam.target = Ref<SceneObject>(car);   // set by the player vehicle set-up
//     cam.distance = 6;  cam.height = 2.5f;
//     cam.setSwitchedOn(false);             // stays where it is from now on
//
// Smoothing rates are per second of scaled time (the camera freezes with the game). On the first frame
// with a target, and after the target changes, it jumps straight to its place.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class SceneObject;

class VehicleCamera : public Behaviour {
public:
    Ref<SceneObject> target;
    float distance = 6.5f;
    float height = 2.6f;
    /** The point looked at, above the target's origin. */
    float lookHeight = 1.0f;
    float headingSmoothing = 3.0f;
    float heightSmoothing = 2.0f;
    /** Closest the camera comes to the ground or to an obstacle in front of it. */
    float clearance = 0.4f;

    void describe(Describer& d) override;
    void onFrame() override;

    void setSwitchedOn(bool on) { switchedOn_ = on; }
    bool switchedOn() const { return switchedOn_; }
    /** Moves straight to the place behind the target (the next frame does it too after a target change). */
    void snap();

private:
    void follow(float dt, bool jump);

    bool switchedOn_ = true;
    bool placed_ = false;
    SceneObject* followed_ = nullptr; // to notice a new target
    float heading_ = 0.0f;            // degrees
    float y_ = 0.0f;
};
