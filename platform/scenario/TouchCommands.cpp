/*
 * Steers one finger that may stay down over many script lines. Its state sits in the engine's
 * slots, so what one line leaves there the next line finds. The touch command turns its arguments
 * into a screen point, checks that down, move and up come in a possible order, and passes the
 * event to Input. It runs no frames, so the script needs its own frame lines between events.
 */
#include "platform/scenario/TouchCommands.h"

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

using Args = ScenarioRunner::Args;

namespace {
// The finger that `touch` holds (the tap and drag commands use another one).
constexpr std::int64_t heldFinger = 7;

struct HeldFinger {
    bool down = false;
    glm::vec2 at{0.0f};
};

HeldFinger& held(ScenarioRunner& r) {
    return r.engine().slots.get<HeldFinger>();
}

/** The screen point that args[first...] name: X Y, or OBJECT [DX DY]. */
glm::vec2 pointOf(ScenarioRunner& r, const Args& a, std::size_t first) {
    // Cannot wrap below zero: touchCommand has made sure of at least one argument and passes 1 as
    // first. A bare "touch down" gives 0 and is refused below.
    const std::size_t n = a.size() - first;
    if (n == 2) // X Y; an object is named with one token or three
        return {ScenarioRunner::parseFloat(a[first]), ScenarioRunner::parseFloat(a[first + 1])};
    if (n != 1 && n != 3) throw ScenarioError("touch: give X Y, or OBJECT [DX DY]");
    SceneObject& o = r.findObject(a[first]);
    const RectTransform* rect = o.get<RectTransform>();
    if (!rect) throw ScenarioError(fmt::format("touch: {} has no RectTransform", o.path()));
    Ui& ui = r.engine().service<Ui>();
    // Lays out first, so that the centre reflects what earlier script lines changed.
    ui.layoutNow();
    glm::vec2 p = ui.screenPointOf(*rect, rect->rect().center());
    if (n == 3)
        p += glm::vec2(ScenarioRunner::parseFloat(a[first + 1]), ScenarioRunner::parseFloat(a[first + 2]));
    return p;
}
} // namespace

static void touchCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 4);
    HeldFinger& finger = held(r);
    Input& in = r.engine().service<Input>();
    if (a[0] == "down") {
        if (finger.down) throw ScenarioError("touch down: the finger is down already");
        // The point is worked out before down is set: if pointOf throws, the finger still counts
        // as up.
        finger.at = pointOf(r, a, 1);
        finger.down = true;
        in.beginTouch(heldFinger, finger.at);
    } else if (a[0] == "move") {
        if (!finger.down) throw ScenarioError("touch move: the finger is not down");
        finger.at = pointOf(r, a, 1);
        in.moveTouch(heldFinger, finger.at);
    } else if (a[0] == "up") {
        r.requireArgs(a, 1, 1);
        if (!finger.down) throw ScenarioError("touch up: the finger is not down");
        finger.down = false;
        // Lifts at the last point given, which is why every down and move stores it.
        in.endTouch(heldFinger, finger.at);
    } else {
        throw ScenarioError(fmt::format("touch: \"{}\" is not down, move or up", a[0]));
    }
}

void registerTouchCommands(ScenarioRunner& runner) {
    runner.addCommand("touch", "touch down|move (X Y | OBJECT [DX DY]) | touch up", touchCommand);
}
