/*
 * Compares a component's own switch with the true or false in a script line, and fails the
 * scenario when they differ.
 */
#include "platform/scenario/InspectCommands.h"

#include "platform/core/SceneObject.h"
#include "platform/scenario/ScenarioRunner.h"

#include <fmt/format.h>

static void expectEnabled(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 3, 3);
    SceneObject& o = r.findObject(a[0]);
    // Picks the first live component of that type; a second one on the object goes unchecked.
    Behaviour& b = r.findComponent(o, a[1]);
    const bool wanted = ScenarioRunner::parseBool(a[2]);
    if (b.enabled() != wanted)
        throw ScenarioFailure(
            fmt::format("expected {} {} enabled {}, got {}", o.path(), a[1], wanted, !wanted));
}

void registerInspectCommands(ScenarioRunner& r) {
    r.addExpectation("enabled", "expect enabled OBJECT TYPE true|false", expectEnabled);
}
