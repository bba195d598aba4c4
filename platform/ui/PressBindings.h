// PressBindings: operations that a widget calls when a finger goes down on it and when it comes up again,
// for controls that act while they are held (a throttle pedal) rather than on a tap. The bindings are
// written as a button's click bindings are (ClickEvent.h):
//
//     {"type": "PressBindings", "fields": {
//        "onPress":   [{"target": "/Boat", "operation": "Move", "bool": true}],
//        "onRelease": [{"target": "/Boat", "operation": "StopMoving"}]}}
//
// `onPress` runs when the first finger goes down on the widget (or on a child that passes the press on),
// `onRelease` when the last of the fingers that went down on it comes up, wherever it comes up. Under an
// input group that is not interactable a press does nothing (and its release then does nothing either).
// The widget needs something that takes hits, such as an Image.
#pragma once

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/ClickEvent.h"

class PressBindings : public Behaviour {
public:
    ClickEvent onPress;
    ClickEvent onRelease;

    void describe(Describer& d) override;
    void onPointerPress(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;
    void onDisable() override;

    /** A finger that went down on the widget has not come up yet. */
    bool held() const { return !fingers_.empty(); }

private:
    std::vector<int> fingers_;
};
