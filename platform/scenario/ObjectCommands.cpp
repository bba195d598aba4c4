/*
 * Changes scene objects from a script and checks what became of them. Handlers check the argument
 * count first, resolve what the line names, and then act or compare. A line that cannot be carried
 * out throws ScenarioError, while an expectation that does not hold throws ScenarioFailure, and
 * the runner reports the two as different results. The registration at the end ties each handler
 * to its name and to the usage text shown when the argument count is wrong.
 */
#include "platform/scenario/ObjectCommands.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"

using Args = ScenarioRunner::Args;

static constexpr double defaultTolerance = 1e-4;
static constexpr double defaultAngleTolerance = 0.01; // degrees

// `index` counts from the first argument after the command's name. "expect scale /Car 1 1 1 0.01"
// gives five arguments, so index 4 reads 0.01; with four arguments the fallback applies.
static double toleranceAt(const Args& a, std::size_t index, double fallback) {
    if (a.size() <= index) return fallback;
    const float t = ScenarioRunner::parseFloat(a[index]);
    if (t < 0.0f) throw ScenarioError("a tolerance cannot be negative");
    return t;
}

static glm::vec3 vec3At(const Args& a, std::size_t first) {
    return {ScenarioRunner::parseFloat(a[first]), ScenarioRunner::parseFloat(a[first + 1]),
            ScenarioRunner::parseFloat(a[first + 2])};
}

// ---- Commands ----

static void destroyCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    r.engine().destroy(r.findObject(a[0]));
}

static void tagCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    r.findObject(a[0]).tag = a[1];
}

static void instantiateCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 5);
    // Two or three arguments pass the range check above but would leave the position incomplete,
    // and vec3At reads three entries without checking that they exist.
    if (a.size() != 1 && a.size() != 4 && a.size() != 5)
        throw ScenarioError("instantiate takes a prefab, then X Y Z and an optional HEADING");
    std::string error;
    SceneObject* original = r.engine().service<SceneManager>().loadTemplate(a[0], &error);
    if (!original) throw ScenarioError(fmt::format("prefab {} did not load: {}", a[0], error));
    if (a.size() == 1) {
        r.engine().instantiate(*original);
        return;
    }
    // HEADING becomes the Y angle with X and Z at zero, so it replaces the prefab's whole rotation
    // instead of adding to it. Without it the prefab keeps its own.
    const glm::quat rotation =
        a.size() == 5 ? quatFromEuler({0.0f, r.parseFloat(a[4]), 0.0f}) : original->transform.rotation();
    r.engine().instantiate(*original, vec3At(a, 1), rotation);
}

static void addCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    SceneObject& o = r.findObject(a[0]);
    const TypeInfo* type = r.engine().registry.find(a[1]);
    if (!type) throw ScenarioError(fmt::format("no component type \"{}\" is registered", a[1]));
    o.add(*type);
}

// ---- Expectations ----

static void expectNolog(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // Looks through the lines the log still holds, whatever an earlier expect log has matched.
    // Part of a line is enough here, whereas expect log wants the whole text.
    for (const LogLine& line : r.engine().log.lines())
        if (line.text.find(a[0]) != std::string::npos)
            throw ScenarioFailure(
                fmt::format("expected no log line holding \"{}\", got \"{}\"", a[0], line.text));
}

static void expectRotation(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 4, 5);
    SceneObject& o = r.findObject(a[0]);
    const glm::vec3 wanted = vec3At(a, 1);
    const double within = toleranceAt(a, 4, defaultAngleTolerance);
    // Compared as rotations, so that (0, 270, 0) and (0, -90, 0), or (180, 0, 180) and (0, 180, 0), agree.
    const glm::quat actual = o.transform.rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps a rounding excess from making acos return NaN, which would compare as within
    // tolerance.
    const float cosHalf = std::min(1.0f, std::fabs(glm::dot(glm::normalize(actual), quatFromEuler(wanted))));
    // The dot product is the cosine of half the angle: for a quarter turn it is about 0.7071, acos
    // gives 45 degrees, and doubling gives 90.
    const double apart = glm::degrees(2.0 * std::acos(static_cast<double>(cosHalf)));
    if (apart > within) {
        const glm::vec3 got = eulerFromQuat(actual) + glm::vec3(0.0f); // no "-0" in the message
        throw ScenarioFailure(
            fmt::format("expected {} turned ({}, {}, {}), got ({}, {}, {}), {:.3g} degrees apart", o.path(),
                        wanted.x, wanted.y, wanted.z, got.x, got.y, got.z, apart));
    }
}

static void expectScale(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 4, 5);
    SceneObject& o = r.findObject(a[0]);
    const glm::vec3 wanted = vec3At(a, 1);
    const glm::vec3 actual = o.transform.lossyScale();
    const double within = toleranceAt(a, 4, defaultTolerance);
    // The tolerance holds for each axis on its own, not for the length of the difference.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(static_cast<double>(actual[i]) - wanted[i]) > within)
            throw ScenarioFailure(fmt::format("expected {} scaled ({}, {}, {}), got ({}, {}, {})", o.path(),
                                              wanted.x, wanted.y, wanted.z, actual.x, actual.y, actual.z));
}

static void expectIndicator(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // Refuses other words as a script error, so a typo is not taken for "off".
    if (a[0] != "on" && a[0] != "off") throw ScenarioError("expect indicator takes on or off");
    const bool wanted = a[0] == "on";
    const bool shown = r.engine().service<Device>().activityIndicatorShown();
    if (shown != wanted)
        throw ScenarioFailure(
            fmt::format("expected the activity indicator {}, got {}", a[0], shown ? "on" : "off"));
}

void registerObjectCommands(ScenarioRunner& r) {
    r.addCommand("destroy", "destroy OBJECT", destroyCommand);
    r.addCommand("tag", "tag OBJECT TAG", tagCommand);
    r.addCommand("instantiate", "instantiate PREFAB [X Y Z [HEADING]]", instantiateCommand);
    r.addCommand("add", "add OBJECT TYPE", addCommand);

    r.addExpectation("nolog", "expect nolog TEXT", expectNolog);
    r.addExpectation("rotation", "expect rotation OBJECT X Y Z [TOLERANCE]", expectRotation);
    r.addExpectation("scale", "expect scale OBJECT X Y Z [TOLERANCE]", expectScale);
    r.addExpectation("indicator", "expect indicator on|off", expectIndicator);
}
