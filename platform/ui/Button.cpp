/*
 * Turns pointer events into clicks: a press arms the button, and the release that follows fires
 * the click event if it still counts as a tap.
 */
#include "platform/ui/Button.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/PointerEvent.h"

void Button::describe(Describer& d) {
    d.field("interactable", interactable);
    d.field("onClick", onClick);
    d.operation("click", &Button::click);
}

bool Button::isInteractable() const {
    return interactable && isActiveAndEnabled() && InputGroup::stateFor(object()).interactable;
}

Image* Button::image() const {
    return object().get<Image>();
}

void Button::onPointerPress(const PointerEvent& e) {
    if (e.button == 0 && isInteractable()) pressed_ = true;
}

void Button::onPointerRelease(const PointerEvent& e) {
    const bool wasPressed = pressed_;
    // Cleared before the click runs, so listeners see the button as released, and a release that
    // is no click disarms it too.
    pressed_ = false;
    if (wasPressed && e.isClick && isInteractable()) click();
}

void Button::onPointerEnter(const PointerEvent&) {
    highlighted_ = true;
}

void Button::click() {
    ++clicks_;
    onClick.invoke(engine(), *this, object().path());
}
