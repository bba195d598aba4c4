/*
 * Adds a scenario expectation that compares the steering stick's current vector with given
 * numbers, one component at a time. A badly written command and a value that does not match raise
 * different exception types.
 */
#include "game/WaterCommands.h"

#include <cmath>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"
#include "vehicles/JoyStick.h"

static void expectStick(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 2, 3);
    const float x = ScenarioRunner::parseFloat(a[0]);
    const float y = ScenarioRunner::parseFloat(a[1]);
    const float within = a.size() > 2 ? ScenarioRunner::parseFloat(a[2]) : 1e-4f;
    // Written as a negated comparison so that a NaN tolerance is refused as well as a negative
    // one.
    if (!(within >= 0.0f)) throw ScenarioError("a tolerance cannot be negative");
    const glm::vec2 actual = JoyStick::inputVector(r.engine());
    if (std::fabs(actual.x - x) > within || std::fabs(actual.y - y) > within)
        throw ScenarioFailure(fmt::format("expected stick ({}, {}), got ({}, {})", x, y, actual.x, actual.y));
}

void registerWaterCommands(ScenarioRunner& runner) {
    runner.addExpectation("stick", "expect stick X Y [TOLERANCE]", expectStick);
}
