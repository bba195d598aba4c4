// TiltOption: the options screen's tilt sensitivity, for the tilt steering of a phone. A press steps to the
// next of 50, 75, 100, 150 and 200 % (after 200 back to 50) and keeps it in "TiltSensitivity"; the label
// says what is set ("100 %"). The browser's tilt reader takes the key at each reading, so a change steers
// at once.
//
//     {"type": "Button", "fields": {"onClick": [{"target": ".", "component": "TiltOption", "operation":
//     "Next"}]}},
//     {"type": "TiltOption", "fields": {"label": "./Label"}}
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class TiltOption : public Behaviour {
public:
    Ref<Text> label;

    void describe(Describer& d) override;
    void onEnable() override;
    void onStart() override;
    /** Button: the next sensitivity step. */
    void Next();
    /** The step after `percent`: the first step above it, or the first step after the last. */
    static int nextStep(int percent);
    /** The stored sensitivity in percent, held within its range. */
    int sensitivity() const;

private:
    void refresh();
};
