// HidingMachineBehaviour: a state behaviour. When its state is entered it asks the HiderInTime on the active
// object named `meshName` to hide that object's mesh after `t` seconds; when the state is left it asks it
// to let the mesh follow the animation again. A missing object or HiderInTime is warned about once.
#pragma once

#include <string>

#include "platform/anim/StateBehaviour.h"

class HiderInTime;

class HidingMachineBehaviour : public StateBehaviour {
public:
    float t = 0.0f;
    std::string meshName;

    void describe(Describer& d) override;
    void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void onStateExit(Animator& animator, const AnimatorStateInfo& state) override;

private:
    HiderInTime* hider(Animator& animator);

    bool warned_ = false;
};
