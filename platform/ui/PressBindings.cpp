/*
 * Turns presses by several fingers into one press and one release: fingers_ holds the ids of those
 * still down, and the bindings run only when it goes from empty to one and back to empty.
 */
#include "platform/ui/PressBindings.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/PointerEvent.h"

void PressBindings::describe(Describer& d) {
    d.field("onPress", onPress);
    d.field("onRelease", onRelease);
}

void PressBindings::onPointerPress(const PointerEvent& e) {
    if (!InputGroup::stateFor(object()).interactable) return;
    if (std::find(fingers_.begin(), fingers_.end(), e.pointerId) != fingers_.end()) return;
    fingers_.push_back(e.pointerId);
    if (fingers_.size() == 1) onPress.invoke(engine(), *this, object().path() + " (press)");
}

void PressBindings::onPointerRelease(const PointerEvent& e) {
    const auto it = std::find(fingers_.begin(), fingers_.end(), e.pointerId);
    if (it == fingers_.end()) return;
    fingers_.erase(it);
    if (fingers_.empty()) onRelease.invoke(engine(), *this, object().path() + " (release)");
}

// Clears without running onRelease; a finger lifted later is no longer listed and does nothing.
void PressBindings::onDisable() {
    fingers_.clear();
}
