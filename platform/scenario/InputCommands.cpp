/*
 * Feeds key presses and device tilt from scenario lines into the Input service, where a key can be
 * pressed, held or released.
 */
#include "platform/scenario/InputCommands.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scenario/ScenarioRunner.h"

#include <fmt/format.h>

using Args = ScenarioRunner::Args;

static void keyCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 2);
    // Filled in by keyFromName and used only after it returns true.
    Key key;
    if (!keyFromName(a[0], key))
        throw ScenarioError(fmt::format("no key named \"{}\" (letters, digits, Up, Down, Left, Right, Space, "
                                        "Escape, Return, F1 to F12)",
                                        a[0]));
    Input& input = r.engine().service<Input>();
    if (a.size() == 1)
        input.pressKey(key);
    else if (a[1] == "down")
        input.holdKey(key);
    else if (a[1] == "up")
        input.releaseKey(key);
    else
        throw ScenarioError(fmt::format("key {}: \"{}\" is neither down nor up", a[0], a[1]));
}

static void tiltCommand(ScenarioRunner& r, const Args& a) {
    // Accepts one number or exactly three; the bounds of 3 and 3 rule out two, which a range of 1
    // to 3 would let through.
    if (a.size() != 1) r.requireArgs(a, 3, 3);
    Input& input = r.engine().service<Input>();
    // Starts from the current tilt so that the one-number form changes X and keeps Y and Z.
    glm::vec3 tilt = input.tilt();
    tilt.x = ScenarioRunner::parseFloat(a[0]);
    if (a.size() == 3) {
        tilt.y = ScenarioRunner::parseFloat(a[1]);
        tilt.z = ScenarioRunner::parseFloat(a[2]);
    }
    input.setTilt(tilt);
}

void registerInputCommands(ScenarioRunner& runner) {
    runner.addCommand("key", "key KEYNAME [down|up]", keyCommand);
    runner.addCommand("tilt", "tilt X [Y Z]", tiltCommand);
}
