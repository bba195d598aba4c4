// takeScreenShot: a developer aid on the keyboard. G (or else F10) saves a screenshot at three times the
// screen resolution, named "ScreenShot-<width>X<height>-<number>.png" after the stored counter "number",
// which then counts on; R freezes the game (time scale 0) and T sets the time scale back to 1, both only
// while the developer controls are on (DeveloperControls).
#pragma once

#include <string>

#include "platform/core/SceneObject.h"

class takeScreenShot : public Behaviour {
public:
    /** The screen size of the last capture, as "1280X720". */
    std::string resolution;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

private:
    void capture();
};
