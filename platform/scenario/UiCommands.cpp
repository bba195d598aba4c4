/*
 * Acts out taps and drags with one scripted finger and checks which button has the focus. tap,
 * drag and press run their own frames, so each event gets a frame before the next one is sent, and
 * the finger is up again when the command ends normally. press first works out whether a tap would
 * reach the button, then makes a real one and looks for the click. What a player could not do is
 * reported as a ScenarioFailure, malformed arguments as a ScenarioError.
 */
#include "platform/scenario/UiCommands.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/FocusNavigator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

using Args = ScenarioRunner::Args;

// The finger that scripts touch with.
static constexpr std::int64_t scriptFinger = 1;

// Takes two frames, one with the finger down and one after it is lifted. Without the frame in
// between, both events would fall into the same input step.
static void tapAt(ScenarioRunner& r, glm::vec2 at) {
    Input& in = r.engine().service<Input>();
    in.beginTouch(scriptFinger, at);
    r.runFrames(1);
    in.endTouch(scriptFinger, at);
    r.runFrames(1);
}

static void tapCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    tapAt(r, {ScenarioRunner::parseFloat(a[0]), ScenarioRunner::parseFloat(a[1])});
}

static void dragCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 5, 5);
    const glm::vec2 from(ScenarioRunner::parseFloat(a[0]), ScenarioRunner::parseFloat(a[1]));
    const glm::vec2 to(ScenarioRunner::parseFloat(a[2]), ScenarioRunner::parseFloat(a[3]));
    const float seconds = ScenarioRunner::parseFloat(a[4]);
    // Written as a negated comparison so that NaN is refused too.
    if (!(seconds >= 0.0f) || seconds > 3600.0f) throw ScenarioError("drag: SECONDS must be from 0 to 3600");
    // Checked before the finger goes down, so a drag that is too long leaves no touch behind.
    r.requireFrames(std::ceil(seconds / r.frameTime()) + 2);
    // At least one move, even for 0 seconds. Half a second at 1/60 gives 30 moves, and 32 frames
    // with those for down and up.
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / r.frameTime())));
    Input& in = r.engine().service<Input>();
    in.beginTouch(scriptFinger, from);
    r.runFrames(1);
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, not added to the last one, so rounding does not
        // build up and the last step has the factor 1.
        in.moveTouch(scriptFinger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        r.runFrames(1);
    }
    in.endTouch(scriptFinger, to);
    r.runFrames(1);
}

static std::string where(glm::vec2 p) {
    return fmt::format("({}, {})", p.x, p.y);
}

// Never returns, which lets pressCommand use a pointer right after the check that refuses null.
[[noreturn]] static void refuse(const std::string& object, const std::string& got) {
    throw ScenarioFailure(fmt::format("expected {} to take a tap, got {}", object, got));
}

static void pressCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    SceneObject& o = r.findObject(a[0]);
    Button* button = o.get<Button>();
    if (!button) refuse(a[0], "an object without a Button");
    if (!o.activeInHierarchy()) refuse(a[0], "an inactive button");
    if (!button->enabled()) refuse(a[0], "a disabled Button");
    const RectTransform* rect = o.get<RectTransform>();
    if (!rect) refuse(a[0], "a button without a RectTransform");
    Ui& ui = r.engine().service<Ui>();
    ui.layoutNow();
    const glm::vec2 centre = ui.screenPointOf(*rect, rect->rect().center());
    // Asks what lies in front at the centre, so a button covered by something else is refused with
    // the name of what covers it.
    const UiHit hit = ui.hitTest(centre);
    if (!hit) refuse(a[0], fmt::format("nothing that takes taps at {}", where(centre)));
    if (!hit.takesInput)
        refuse(a[0], fmt::format("{} at {}, under an input group that is not interactable",
                                 hit.object->path(), where(centre)));
    // The object hit need not be the button's own. What counts is which object handles press and
    // release for it, and null means that none does.
    SceneObject* taker = Ui::handlerFor(*hit.object, PointerHooks::press | PointerHooks::release);
    if (taker != &o)
        refuse(a[0],
               fmt::format("a tap on {} at {}",
                           taker ? taker->path() : hit.object->path() + " (takes no taps)", where(centre)));
    if (!button->isInteractable()) refuse(a[0], "a button that is not interactable");
    const std::uint64_t before = button->clickCount();
    // The tap runs two frames, in which the click may destroy the button, so the raw pointer must
    // not be used after it.
    const Ref<Button> keep(button);
    tapAt(r, centre);
    if (!keep) return; // its click destroyed it: it did take the tap
    if (keep->clickCount() == before) refuse(a[0], fmt::format("no click from a tap at {}", where(centre)));
}

// "expect focus OBJECT|none": the button on OBJECT has the keys' focus, or no focus shows.
static void expectFocus(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const Button* focused = r.engine().service<Ui>().focus().focused();
    const std::string got = focused ? focused->object().path() : "none";
    // Tested before any lookup, so "none" is never taken as an object's name.
    if (a[0] == "none") {
        if (focused) throw ScenarioFailure(fmt::format("expected no focus, got {}", got));
        return;
    }
    const SceneObject& wanted = r.findObject(a[0]);
    // Compares the objects themselves, so another object of the same name does not pass.
    if (!focused || &focused->object() != &wanted)
        throw ScenarioFailure(fmt::format("expected the focus on {}, got {}", wanted.path(), got));
}

void registerUiCommands(ScenarioRunner& runner) {
    runner.addExpectation("focus", "expect focus OBJECT|none", expectFocus);
    runner.addCommand("tap", "tap X Y", tapCommand);
    runner.addCommand("drag", "drag X1 Y1 X2 Y2 SECONDS", dragCommand);
    runner.addCommand("press", "press OBJECT", pressCommand);
}
