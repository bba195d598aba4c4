// FocusNavigator: moves a visible focus through the buttons of the screen with keys and a game controller,
// and presses the focused one, so that every menu can be played without a pointer.
//
// The Ui owns it and runs it at the end of its input step. Tab (Shift+Tab backwards) steps through the
// buttons in reading order, the arrows (a controller's d-pad and stick) move to the nearest button in their
// direction, and Return (a controller's A) clicks the focused button. The arrows are left to the game while
// something is driven with them (Input::arrowsDrive); Tab still shows the focus then. The first of these
// keys shows the focus on the first button; a tap or a click with the pointer hides it again.
//
// The buttons that can take the focus are those a tap at their centre would click: active, enabled and
// interactable, under no input group that takes their input, and not covered by another widget (a panel
// opened over them, a full-screen ad). When the focused button stops being one, the focus moves to the first
// button that is. The focus is drawn as a frame around the button on an overlay canvas above every other
// (kept across scenes, and made only once the focus first shows).
//
//     FocusNavigator& focus = engine.service<Ui>().focus();
//     input.pressKey(Key::Tab);  engine.runFrame(dt);     // the first button has the focus
//     input.pressKey(Key::Return);  engine.runFrame(dt);  // and is clicked
#pragma once

#include <vector>

#include "platform/core/Ref.h"

class Button;
class SceneObject;
class Ui;

class FocusNavigator {
public:
    explicit FocusNavigator(Ui& ui) : ui_(ui) {}

    /** The canvas sorting order of the focus frame: above every other layer, the ad panel's too. */
    static constexpr int sortingOrder = 32001;

    /** The button that has the focus, or nullptr while no focus shows. */
    Button* focused() const;
    /** Gives `button` the focus (nullptr hides it); it shows at once. */
    void focus(Button* button);
    /** The buttons that can take the focus now, in reading order (top row first, left to right). */
    std::vector<Button*> candidates() const;
    /** The object that draws the focus frame, once made (inactive while no focus shows). */
    SceneObject* frame() const;

    /** Reads this frame's keys (called by the Ui at the end of its input step). */
    void update();
    /** A pointer went down in this input step (the Ui says so): the focus hides. */
    void pointerWentDown() { pointerDown_ = true; }

private:
    bool canFocus(Button& button) const;
    Button* nearestInDirection(const std::vector<Button*>& buttons, float dx, float dy) const;
    void showFrame();

    Ui& ui_;
    Ref<Button> focused_;
    Ref<SceneObject> frame_;
    bool pointerDown_ = false;
};
