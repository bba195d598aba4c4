// WaterAutopilot: drives a water craft (WaterVehicle) to a target object through the craft's own controls,
// the steering stick and the forward and reverse controls, and stops there. It steers the bow at the
// target, eases off and then reverses in time to stop within `stopRadius` (measured on the ground
// plane), and, when the target lies inside the craft's turning circle, first runs straight on to get
// room to turn. It gives up after `giveUpAfter` seconds of scaled time, or at once when the craft can no
// longer move, and then lets go of every control. The runner's `drive` uses it for water craft.
//
//     auto& pilot = craft.object().add<WaterAutopilot>();
//     pilot.target = Ref<SceneObject>(buoy);
//     while (!pilot.finished()) engine.runFrame(1.0f / 60);
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Ref.h"

class SceneObject;
class WaterVehicle;

class WaterAutopilot : public Behaviour {
public:
    Ref<SceneObject> target;
    /** The craft driven; when not set, the first one on this object or its ancestors. */
    Ref<WaterVehicle> vehicle;
    float stopRadius = 4.0f;
    float giveUpAfter = 60.0f; // seconds

    void describe(Describer& d) override;
    void onPhysicsStep() override;
    void onDisable() override;

    bool arrived() const { return state_ == State::Arrived; }
    bool gaveUp() const { return state_ == State::GaveUp; }
    bool finished() const { return state_ != State::Driving; }
    /** Seconds of scaled time since the drive began. */
    float elapsed() const { return elapsed_; }
    /** Distance to the target on the ground plane, at the last physics step. */
    float distance() const { return distance_; }

private:
    enum class State { Driving, Arrived, GaveUp };
    void hold(int throttle, float steer);

    State state_ = State::Driving;
    float elapsed_ = 0.0f;
    float distance_ = 0.0f;
    bool seen_ = false; // a first step has recorded the craft's placement
    float lastX_ = 0.0f, lastZ_ = 0.0f;
    float lastHeading_ = 0.0f; // radians
    float speed_ = 0.0f;       // ground speed measured over the last step, units per second
    float turnRadius_ = 30.0f; // measured while turning hard; a cautious guess before that
    bool makingRoom_ = false;
    float fullLockFor_ = 0.0f; // seconds the stick has been held at full lock
};
