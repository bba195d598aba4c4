#include "platform/scenario/InspectCommands.h"

#include "platform/core/SceneObject.h"
#include "platform/scenario/ScenarioRunner.h"

#include <cmath>
#include <fmt/format.h>

static void expectEnabled(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 3, 3);
    SceneObject& o = r.findObject(a[0]);
    Behaviour& b = r.findComponent(o, a[1]);
    const bool wanted = ScenarioRunner::parseBool(a[2]);
    if (b.enabled() != wanted)
        throw ScenarioFailure(
            fmt::format("expected {} {} enabled {}, got {}", o.path(), a[1], wanted, !wanted));
}

static void expectScale(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 4, 5);
    SceneObject& o = r.findObject(a[0]);
    const glm::vec3 wanted{ScenarioRunner::parseFloat(a[1]), ScenarioRunner::parseFloat(a[2]),
                           ScenarioRunner::parseFloat(a[3])};
    const float within = a.size() == 5 ? ScenarioRunner::parseFloat(a[4]) : 1e-4f;
    if (within < 0.0f) throw ScenarioError("a tolerance cannot be negative");
    const glm::vec3 actual = o.transform.localScale();
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(actual[i] - wanted[i]) <= within))
            throw ScenarioFailure(fmt::format("expected {} scaled ({}, {}, {}), got ({}, {}, {})", o.path(),
                                              wanted.x, wanted.y, wanted.z, actual.x, actual.y, actual.z));
}

void registerInspectCommands(ScenarioRunner& r) {
    r.addExpectation("enabled", "expect enabled OBJECT TYPE true|false", expectEnabled);
    r.addExpectation("scale", "expect scale OBJECT X Y Z [TOLERANCE]", expectScale);
}
