/*
 * Passes two script commands on to the Device service, where the work is done.
 */
#include "platform/scenario/WindowCommands.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scenario/ScenarioRunner.h"

using Args = ScenarioRunner::Args;

static void capture(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    std::string why;
    // A capture that fails stops the script as a ScenarioError carrying the device's reason, not
    // as an expectation that did not hold.
    if (!r.engine().service<Device>().captureFrame(a[0], why)) throw ScenarioError(why);
}

static void focus(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    r.engine().service<Device>().setFocused(ScenarioRunner::parseBool(a[0]));
}

void registerWindowCommands(ScenarioRunner& runner) {
    runner.addCommand("capture", "capture NAME", capture);
    runner.addCommand("focus", "focus true|false", focus);
}
