// GhostOption: the options screen's switch for the ghost of the best run. A press turns the ghost off or
// on again ("Ghost.off": 1 off, 0 or never written on); the label says what is set. Levels read the key
// when they start (vehicles/GhostRun.h).
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class GhostOption : public Behaviour {
public:
    Ref<Text> label;

    void describe(Describer& d) override;
    void onEnable() override;
    void onStart() override;
    /** Button: the ghost off when it is on, on when it is off. */
    void Toggle();
    /** "On" or "Off", as the label shows it. */
    static const char* stateName(bool shown) { return shown ? "On" : "Off"; }

private:
    void refresh();
};
