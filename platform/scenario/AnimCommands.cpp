/*
 * Checks an Animator's current state and parameters for scenario expectations. Both checks find
 * the component through animatorOn, then compare it with the words of the line and raise
 * ScenarioFailure on a mismatch.
 */
#include "platform/scenario/AnimCommands.h"

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/scenario/ScenarioRunner.h"

#include <cmath>
#include <fmt/format.h>

namespace {
Animator& animatorOn(ScenarioRunner& r, const std::string& path) {
    SceneObject& o = r.findObject(path);
    // The cast relies on the type name: findComponent returns a base reference, and asking for
    // "Animator" is what makes the downcast valid.
    return static_cast<Animator&>(r.findComponent(o, "Animator"));
}
} // namespace

static void expectState(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 2, 2);
    const Animator& animator = animatorOn(r, a[0]);
    const std::string& state = animator.currentStateName();
    if (state != a[1])
        throw ScenarioFailure(
            fmt::format("expected {} in state \"{}\", got \"{}\"", animator.object().path(), a[1], state));
}

static void expectParameter(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 3, 3);
    const Animator& animator = animatorOn(r, a[0]);
    // Tested before any value is read, so a misspelt name is reported as an error in the scenario,
    // not as a wrong value.
    if (!animator.hasParameter(a[1]))
        throw ScenarioError(
            fmt::format("{} has no animator parameter \"{}\"", animator.object().path(), a[1]));
    // The wanted word picks the getter: true or false reads a bool, while anything else, even 1 or
    // 0, is parsed and compared as a float.
    if (a[2] == "true" || a[2] == "false") {
        const bool wanted = a[2] == "true";
        const bool actual = animator.getBool(a[1]);
        if (actual != wanted)
            throw ScenarioFailure(
                fmt::format("expected {} {} = {}, got {}", animator.object().path(), a[1], wanted, actual));
        return;
    }
    const float wanted = ScenarioRunner::parseFloat(a[2]);
    const float actual = animator.getFloat(a[1]);
    // Written as a negated <= so that a NaN fails: comparisons with NaN are false, and the
    // negation turns that into a failure.
    if (!(std::fabs(actual - wanted) <= 1e-4f))
        throw ScenarioFailure(
            fmt::format("expected {} {} = {}, got {}", animator.object().path(), a[1], wanted, actual));
}

void registerAnimCommands(ScenarioRunner& r) {
    r.addExpectation("state", "expect state OBJECT NAME", expectState);
    r.addExpectation("parameter", "expect parameter OBJECT NAME VALUE", expectParameter);
}
