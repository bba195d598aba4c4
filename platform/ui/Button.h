// Button: a widget that runs its click event when the player taps it.
//
// A tap clicks the button when the pointer goes down and comes up on it (or on a child that passes the
// press on, such as its label) while the button is interactable, enabled, active and under no input group
// that is non-interactable. A drag that a scroll view takes over cancels the press. `click()` runs the
// click event from code whatever the button's state, as a scroller's "next" step or a test does.
//
//     Button& b = engine.createObject("Next", &panel).add<Button>();
//     b.object().add<Image>();                   // something to tap on
//     b.onClick.addListener([&] { ++pages; });
//     b.click();                                 // from code
//     b.image()->sprite = tiltIcon;              // the button's face
#pragma once

#include <cstdint>

#include "platform/core/Behaviour.h"
#include "platform/ui/ClickEvent.h"

class Image;

class Button : public Behaviour {
public:
    bool interactable = true;
    ClickEvent onClick;

    void describe(Describer& d) override;

    void onPointerPress(const PointerEvent& e) override;
    void onPointerRelease(const PointerEvent& e) override;
    void onPointerEnter(const PointerEvent& e) override;

    /** Runs the click event: the scene's bindings, then the listeners added by code. */
    void click();
    /** The Image on the button's object (its face), or nullptr. */
    Image* image() const;
    /** Interactable itself and under no non-interactable input group, enabled and active. */
    bool isInteractable() const;

    /** A pointer went down on the button and has not come up yet. */
    bool pressed() const { return pressed_; }
    /** A pointer is over the button (or a pointer-enter was sent to it) and has not left. */
    bool highlighted() const { return highlighted_; }
    /** Clicks by the pointer and by click() since the button came to life. */
    std::uint64_t clickCount() const { return clicks_; }

    /** Called by the widget layer when the pointer that was over the button leaves it. */
    void pointerLeft() { highlighted_ = false; }

private:
    bool pressed_ = false;
    bool highlighted_ = false;
    std::uint64_t clicks_ = 0;
};
