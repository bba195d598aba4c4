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

#include "platform/vehicle/Autopilot.h"

class SceneObject;
class WaterVehicle;

class WaterAutopilot : public Autopilot {
public:
    /** The craft driven; when not set, the first one on this object or its ancestors. */
    Ref<WaterVehicle> vehicle;
    WaterAutopilot() { stopRadius = 4.0f; }

    void describe(Describer& d) override;
    void onPhysicsStep() override;
    void onDisable() override;

private:
    void hold(int throttle, float steer);

    bool seen_ = false; // a first step has recorded the craft's placement
    float lastX_ = 0.0f, lastZ_ = 0.0f;
    float lastHeading_ = 0.0f; // radians
    float speed_ = 0.0f;       // ground speed measured over the last step, units per second
    float turnRadius_ = 30.0f; // measured while turning hard; a cautious guess before that
    bool makingRoom_ = false;
    float fullLockFor_ = 0.0f; // seconds the stick has been held at full lock
};
