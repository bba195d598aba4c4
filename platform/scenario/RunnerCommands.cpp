// The scenario runner's core commands and expectations, one small function each. docs/scenarios.md lists
// them with their syntax; an engine module adds its own with one line in registerRunnerCommands() below.
#include "platform/scenario/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/replay/RunRecorder.h"
#include "platform/scenario/AdCommands.h"
#include "platform/scenario/AnimCommands.h"
#include "platform/scenario/AudioCommands.h"
#include "platform/scenario/ComponentCommands.h"
#include "platform/scenario/DeviceCommands.h"
#include "platform/scenario/InputCommands.h"
#include "platform/scenario/InspectCommands.h"
#include "platform/scenario/ObjectCommands.h"
#include "platform/scenario/TouchCommands.h"
#include "platform/scenario/UiCommands.h"
#include "platform/scenario/VehicleCommands.h"
#include "platform/scenario/WindowCommands.h"
#include "platform/scene/SceneManager.h"

using Args = ScenarioRunner::Args;

static constexpr double defaultTolerance = 1e-4;

// ---- Values of fields ----

/**
 * Resolves references in `set` values at once: an object path or name, {"object": PATH, "component": TYPE}
 * for one component of it, or null.
 */
class RunnerFieldReader : public FieldReader {
public:
    explicit RunnerFieldReader(ScenarioRunner& runner) : runner_(runner) {}
    // Calls `assign` before it returns, since the objects a script can name already exist. An
    // unknown object or component leaves as the ScenarioError of the runner's lookup; a value of
    // the wrong shape or kind leaves as a FieldError, to which setCommand adds the object and
    // field.
    void deferRef(const Json& value, const char* expected,
                  std::function<bool(SceneObject*, Behaviour*)> assign) override {
        // The size checks refuse extra keys: {"object":"/Car"} has one entry and is accepted, but
        // a second entry must be "component" with a string, so a misspelt key is an error and is
        // not ignored.
        const bool named = value.is_object() && value.contains("object") && value["object"].is_string() &&
                           (value.size() == 1 || (value.size() == 2 && value.contains("component") &&
                                                  value["component"].is_string()));
        if (!value.is_string() && !named)
            throw FieldError(
                "a reference is an object path or name, {\"object\": PATH, \"component\": TYPE}, or null");
        SceneObject& o =
            runner_.findObject(named ? value["object"].get<std::string>() : value.get<std::string>());
        // Without a component the pointer stays null, and `assign` decides from the object alone
        // whether the reference fits.
        Behaviour* component = named && value.contains("component")
                                   ? &runner_.findComponent(o, value["component"].get<std::string>())
                                   : nullptr;
        if (!assign(&o, component))
            throw FieldError(fmt::format("{} does not carry the {} wanted", o.path(), expected));
    }
    Engine& engine() override { return runner_.engine(); }

private:
    ScenarioRunner& runner_;
};

/** A script token as the value of field `f`: text as it is for text fields, else JSON when it parses. */
static Json valueFor(const FieldAccess& f, const std::string& token) {
    // Comes before the JSON parse so that 42 or true, meant for a text field, stays the string
    // "42" or "true".
    if (std::string_view(f.type->kind) == "text") return Json(token);
    // The last argument turns parse exceptions off. A bare word such as Buoy is no JSON, comes
    // back discarded and is used as a string, so object names need no quotes within quotes.
    Json parsed = Json::parse(token, nullptr, false);
    if (parsed.is_discarded()) return Json(token);
    // Values are handled recursively further on: refuse what nests too deeply here, before that.
    if (jsonDepth(parsed) > maxValueDepth)
        throw ScenarioError(fmt::format("the value nests deeper than {} levels", maxValueDepth));
    return parsed;
}

/** Numbers (also inside lists and structs) agree within `tolerance`; everything else must be equal. */
static bool sameValue(const Json& actual, const Json& expected, double tolerance) {
    // Integers and floats both count as numbers, so 3 and 3.0 agree.
    if (actual.is_number() && expected.is_number())
        return std::fabs(actual.get<double>() - expected.get<double>()) <= tolerance;
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (!sameValue(actual[i], expected[i], tolerance)) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        // With equal sizes, finding every expected key in `actual` proves that both hold the same
        // keys, so one pass is enough.
        if (actual.size() != expected.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!actual.contains(it.key()) || !sameValue(actual[it.key()], it.value(), tolerance))
                return false;
        return true;
    }
    // Reached by strings, booleans, null and values of different kinds, for which the tolerance
    // means nothing.
    return actual == expected;
}

/** A value for messages: floats as the shortest text that reads back the same float. */
static std::string show(const Json& j) {
    // JSON holds a double, so a float field of 0.1 would print as 0.10000000149011612; narrowing
    // it first prints 0.1.
    if (j.is_number_float()) return fmt::format("{}", static_cast<float>(j.get<double>()));
    if (j.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < j.size(); ++i)
            out += (i ? ", " : "") + show(j[i]);
        return out + "]";
    }
    if (j.is_object()) {
        std::string out = "{";
        for (auto it = j.begin(); it != j.end(); ++it)
            out += (it == j.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + show(it.value());
        return out + "}";
    }
    return j.dump();
}

// Returns access to the field inside the component itself, so the result is good only while that
// component lives. An unknown name is answered with the names that do exist, to make a typo easy
// to mend.
static FieldAccess requireField(Behaviour& b, const std::string& name) {
    FieldAccess f{};
    if (findField(b, name, f)) return f;
    std::string names;
    for (const FieldAccess& each : fieldsOf(b))
        names += (names.empty() ? "" : ", ") + std::string(each.name);
    throw ScenarioError(fmt::format("{} has no field \"{}\" (its fields: {})", b.typeName(), name,
                                    names.empty() ? "none" : names));
}

// An absent argument means the default of 1e-4. Zero is allowed and asks for exact equality; a
// negative value is refused because no difference could ever satisfy it.
static double tolerance(const Args& a, std::size_t index) {
    if (a.size() <= index) return defaultTolerance;
    const float t = ScenarioRunner::parseFloat(a[index]);
    if (t < 0.0f) throw ScenarioError("a tolerance cannot be negative");
    return t;
}

// Reads three arguments from `first` on without a bounds check, so callers must have required
// enough of them beforehand.
static glm::vec3 parseVec3(const Args& a, std::size_t first) {
    return {ScenarioRunner::parseFloat(a[first]), ScenarioRunner::parseFloat(a[first + 1]),
            ScenarioRunner::parseFloat(a[first + 2])};
}

// ---- Commands ----

static void storeCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    r.engine().store().setInt(a[0], r.parseInt(a[1]));
}

static void loadCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    SceneManager& scenes = r.engine().service<SceneManager>();
    // The recorder is optional and is told before the load starts, so it hears of loads that then
    // fail as well. An index is passed in its plain form: "+3" and "03" both become "3".
    if (RunRecorder* recorder = r.engine().findService<RunRecorder>())
        recorder->sceneLoading(ScenarioRunner::isInteger(a[0]) ? std::to_string(r.parseInt(a[0])) : a[0]);
    std::string error;
    // A token of digits is taken as a build index, so a scene whose name is only digits cannot be
    // loaded by that name.
    const bool loaded = ScenarioRunner::isInteger(a[0]) ? scenes.load(r.parseInt(a[0]), &error)
                                                        : scenes.load(std::string_view(a[0]), &error);
    if (!loaded) throw ScenarioError(fmt::format("scene {} did not load: {}", a[0], error));
}

static void frameCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 0, 1);
    // Without an argument one frame runs; a count of 0 is accepted and runs none.
    const int count = a.empty() ? 1 : r.parseInt(a[0]);
    if (count < 0) throw ScenarioError("a number of frames cannot be negative");
    r.runFrames(count);
}

static void waitCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const float seconds = r.parseFloat(a[0]);
    if (seconds < 0.0f) throw ScenarioError("a wait cannot be negative");
    // Waits on unscaled time, so the wait still ends when the time scale is 0.
    r.runUnscaledSeconds(seconds);
}

static void dtCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // The value stays in force for the lines that follow; setFrameTime refuses zero, negative and
    // non-finite values.
    r.setFrameTime(r.parseFloat(a[0]));
}

static void seedCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // parseInt would stop at 2147483647, half of the range a seed may have, hence the wider type.
    // Anything that is not an integer becomes -1, and a number too long for strtoll is clamped to
    // an end of its range, so both fall into the range error below.
    const long long seed = ScenarioRunner::isInteger(a[0]) ? std::strtoll(a[0].c_str(), nullptr, 10) : -1;
    if (seed < 0 || seed > 4294967295LL)
        throw ScenarioError(fmt::format("\"{}\" is not a seed (0 to 4294967295)", a[0]));
    r.engine().random.setSeed(static_cast<std::uint32_t>(seed));
}

static void timescaleCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const float scale = r.parseFloat(a[0]);
    // Zero is a valid scale, so a script can stop scaled time.
    if (scale < 0.0f) throw ScenarioError(fmt::format("time scale {} refused: it must be 0 or more", a[0]));
    r.engine().clock.setTimeScale(scale);
}

static void callCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 3);
    SceneObject& o = r.findObject(a[0]);
    const auto [type, name] = ScenarioRunner::splitMember(a[1]);
    Behaviour& b = r.findComponent(o, type);
    OperationInfo op;
    // The operation is looked up before the argument is read, because its declared kind decides
    // whether there must be an argument and how the token is parsed.
    if (!findOperation(b, name, op))
        throw ScenarioError(fmt::format("{} has no operation \"{}\"", type, name));
    OpArg arg;
    if (op.arg == ArgKind::None) {
        // Two or three arguments passed the count check above; only now is it known which of the
        // two is right for this operation.
        if (a.size() == 3) throw ScenarioError(fmt::format("{}.{} takes no argument", type, name));
    } else {
        if (a.size() < 3)
            throw ScenarioError(fmt::format("{}.{} takes an argument ({})", type, name, argKindName(op.arg)));
        arg.kind = op.arg;
        // A token that does not parse throws here, before the operation is called, so a bad
        // argument leaves the component untouched.
        switch (op.arg) {
        case ArgKind::Int:
            arg.intValue = r.parseInt(a[2]);
            break;
        case ArgKind::Float:
            arg.floatValue = r.parseFloat(a[2]);
            break;
        case ArgKind::Bool:
            arg.boolValue = r.parseBool(a[2]);
            break;
        case ArgKind::Text:
            arg.text = a[2];
            break;
        case ArgKind::Object:
            arg.object = &r.findObject(a[2]);
            break;
        // Ruled out by the branch above; listed so that the switch names this kind too.
        case ArgKind::None:
            break;
        }
    }
    std::string error;
    // A refusal by the operation lookup or the call comes back as text and ends the script as a
    // script error, not as a failed expectation.
    if (!callOperation(b, name, arg, &error)) throw ScenarioError(error);
}

static void setCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 3, 3);
    SceneObject& o = r.findObject(a[0]);
    const auto [type, name] = ScenarioRunner::splitMember(a[1]);
    Behaviour& b = r.findComponent(o, type);
    const FieldAccess f = requireField(b, name);
    // Lets the field's type resolve object references through the same lookups the commands use.
    RunnerFieldReader reader(r);
    try {
        // Reads straight into the component's field through `f.pointer`.
        f.type->read(f.pointer, valueFor(f, a[2]), reader);
    } catch (const FieldError& e) {
        // Only FieldError is given the field's name here. A ScenarioError, from a reference that
        // names no object or a value nested too deeply, passes through unchanged.
        throw ScenarioError(fmt::format("{} {}.{}: {}", o.path(), type, name, e.what()));
    }
}

static void moveCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 4, 5);
    SceneObject& o = r.findObject(a[0]);
    o.transform.setPosition(parseVec3(a, 1));
    // The heading sets the whole rotation, with X and Z angles at zero, so an earlier tilt is
    // lost. Without the argument the rotation is left alone.
    if (a.size() == 5) o.transform.setRotation(quatFromEuler({0.0f, r.parseFloat(a[4]), 0.0f}));
}

static void activateCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    SceneObject& o = r.findObject(a[0]);
    // Sets the object's own switch; under an inactive parent, expect active can still report it
    // inactive.
    o.setActive(r.parseBool(a[1]));
}

// ---- Expectations ----

static void expectStore(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    const int wanted = r.parseInt(a[1]);
    const int actual = r.engine().store().getInt(a[0]);
    if (actual != wanted)
        throw ScenarioFailure(fmt::format("expected store \"{}\" = {}, got {}", a[0], wanted, actual));
}

static void expectActive(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    SceneObject& o = r.findObject(a[0]);
    const bool wanted = r.parseBool(a[1]);
    // Compares the effective state, which ancestors take part in. The hint appears when the script
    // wanted true and the object's own switch is on, since then only an ancestor can be holding it
    // inactive.
    if (o.activeInHierarchy() != wanted)
        throw ScenarioFailure(fmt::format("expected {} active {}, got {}{}", o.path(), wanted, !wanted,
                                          o.activeSelf() && wanted ? " (an ancestor is inactive)" : ""));
}

static void expectText(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 2);
    SceneObject& o = r.findObject(a[0]);
    for (const auto& b : o.behaviours()) {
        FieldAccess f{};
        // The first live component with a field called "text" of the text kind decides the
        // outcome; later ones are not consulted. Components being destroyed are passed over, as in
        // findComponent.
        if (b->isDestroying() || !findField(*b, "text", f) || std::string_view(f.type->kind) != "text")
            continue;
        Json actual;
        f.type->write(f.pointer, actual);
        if (actual.get<std::string>() != a[1])
            throw ScenarioFailure(
                fmt::format("expected text {} on {}, got {}", Json(a[1]).dump(), o.path(), actual.dump()));
        return;
    }
    // An object with nothing to read is a mistake in the script, hence ScenarioError and not
    // ScenarioFailure.
    throw ScenarioError(fmt::format("{} has no component with a text field", o.path()));
}

static void expectField(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 3, 4);
    SceneObject& o = r.findObject(a[0]);
    const auto [type, name] = ScenarioRunner::splitMember(a[1]);
    Behaviour& b = r.findComponent(o, type);
    const FieldAccess f = requireField(b, name);
    const double within = tolerance(a, 3);
    Json actual;
    // The field is turned into JSON, as the script's token is below, so that numbers, lists,
    // structs and references are all compared by sameValue.
    f.type->write(f.pointer, actual);
    const Json wanted = valueFor(f, a[2]);
    if (!sameValue(actual, wanted, within))
        throw ScenarioFailure(
            fmt::format("expected {} {}.{} = {}, got {}", o.path(), type, name, show(wanted), show(actual)));
}

static void expectLog(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const Log& log = r.engine().log;
    // Positions count lines from the start of the log, those already dropped included. With 100
    // dropped and 50 held, `first` is 100 and `end` 150, and position 120 is lines()[20]. This
    // keeps a stored position valid when old lines are discarded.
    const std::size_t first = log.dropped();
    const std::size_t end = first + log.lines().size();
    // When lines after the stored position have been dropped, the search starts at the oldest one
    // still held.
    const std::size_t from = std::max(r.logPosition(), first);
    for (std::size_t i = from; i < end; ++i)
        if (log.lines()[i - first].text == a[0]) {
            // The next expect log starts after this line, so a run of them checks order while
            // allowing other lines in between. Two equal expectations need two equal lines.
            r.setLogPosition(i + 1);
            return;
        }
    const char* after = r.logPosition() > 0 ? " after the line that the previous expect log matched" : "";
    bool earlier = false;
    // Looks at the part already passed, so that the message can tell a line in the wrong order
    // from one never written.
    for (std::size_t i = first; i < from && i < end; ++i)
        earlier = earlier || log.lines()[i - first].text == a[0];
    std::string got;
    // Shows at most the last five candidates: from 100 to 150 that is 145 to 149, with "..., " in
    // front; from 148 it is just two. The inner min keeps the unsigned subtraction from wrapping
    // when the stored position lies past the end.
    const std::size_t shown = std::min<std::size_t>(end - std::min(from, end), 5);
    for (std::size_t i = end - shown; i < end; ++i)
        got += (got.empty() ? "" : ", ") + Json(log.lines()[i - first].text).dump();
    if (got.empty())
        got = "no line" + std::string(*after ? " after it" : "");
    else
        got = (end - from > shown ? "..., " : "") + got;
    throw ScenarioFailure(fmt::format("expected log line {}{}, got {}{}", Json(a[0]).dump(), after, got,
                                      earlier ? " (it was written before)" : ""));
}

static void expectScene(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const Scene& scene = r.engine().activeScene();
    const bool byIndex = ScenarioRunner::isInteger(a[0]);
    // As with load, digits mean a build index and anything else a scene name, which must match
    // exactly.
    if (byIndex ? scene.buildIndex() == r.parseInt(a[0]) : scene.name() == a[0]) return;
    throw ScenarioFailure(fmt::format("expected scene {}, got {} (index {})",
                                      byIndex ? a[0] : Json(a[0]).dump(), Json(scene.name()).dump(),
                                      scene.buildIndex()));
}

static void expectTimescale(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // Relative: the game tells 1e-7 and 1e-5 apart, so an absolute tolerance would not do.
    const double wanted = r.parseFloat(a[0]);
    const double actual = r.engine().clock.timeScale();
    // Wanting 1e-5 and getting 1e-7 differs by 9.9e-6 where only 1e-9 is allowed, so it fails.
    // When 0 is wanted, nothing but 0 passes, because the allowance shrinks along with the actual
    // value.
    if (std::fabs(actual - wanted) <= defaultTolerance * std::max(std::fabs(actual), std::fabs(wanted)))
        return;
    throw ScenarioFailure(fmt::format("expected time scale {}, got {}", static_cast<float>(wanted),
                                      static_cast<float>(actual)));
}

static void expectExists(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // lookUp accepts inactive objects, so this says nothing about whether the object is shown.
    if (!r.lookUp(a[0])) throw ScenarioFailure(fmt::format("expected {} to exist, got none", a[0]));
}

static void expectAbsent(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    // An inactive object still counts as present; the message says so, as it is the likely
    // surprise. One that is being destroyed already counts as absent.
    if (SceneObject* o = r.lookUp(a[0]))
        throw ScenarioFailure(fmt::format("expected {} absent, got {}{}", a[0], o->path(),
                                          o->activeInHierarchy() ? "" : " (inactive)"));
}

static void expectPosition(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 4, 5);
    SceneObject& o = r.findObject(a[0]);
    const glm::vec3 wanted = parseVec3(a, 1);
    const glm::vec3 actual = o.transform.position();
    const double within = tolerance(a, 4);
    // Each axis must be within the tolerance on its own, so the distance between the points may be
    // larger than it.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(static_cast<double>(actual[i]) - wanted[i]) > within)
            throw ScenarioFailure(fmt::format("expected {} at ({}, {}, {}), got ({}, {}, {})", o.path(),
                                              wanted.x, wanted.y, wanted.z, actual.x, actual.y, actual.z));
}

// Commands and expectations live in separate tables, which is why names such as store and
// timescale can appear in both. The usage string is what requireArgs quotes when the argument
// count is wrong.
void registerCoreCommands(ScenarioRunner& r) {
    r.addCommand("store", "store KEY VALUE", storeCommand);
    r.addCommand("load", "load SCENE (a build index or a scene name)", loadCommand);
    r.addCommand("frame", "frame [COUNT]", frameCommand);
    r.addCommand("wait", "wait SECONDS", waitCommand);
    r.addCommand("dt", "dt SECONDS", dtCommand);
    r.addCommand("seed", "seed N", seedCommand);
    r.addCommand("timescale", "timescale VALUE", timescaleCommand);
    r.addCommand("call", "call OBJECT TYPE.OPERATION [ARG]", callCommand);
    r.addCommand("set", "set OBJECT TYPE.FIELD VALUE", setCommand);
    r.addCommand("move", "move OBJECT X Y Z [HEADING]", moveCommand);
    r.addCommand("activate", "activate OBJECT true|false", activateCommand);

    r.addExpectation("store", "expect store KEY VALUE", expectStore);
    r.addExpectation("active", "expect active OBJECT true|false", expectActive);
    r.addExpectation("text", "expect text OBJECT TEXT", expectText);
    r.addExpectation("field", "expect field OBJECT TYPE.FIELD VALUE [TOLERANCE]", expectField);
    r.addExpectation("log", "expect log LINE", expectLog);
    r.addExpectation("scene", "expect scene INDEX|NAME", expectScene);
    r.addExpectation("timescale", "expect timescale VALUE", expectTimescale);
    r.addExpectation("exists", "expect exists OBJECT", expectExists);
    r.addExpectation("absent", "expect absent OBJECT", expectAbsent);
    r.addExpectation("position", "expect position OBJECT X Y Z [TOLERANCE]", expectPosition);
}

// One line per engine module that adds runner commands (the widget module's press, the input module's
// key...).
void registerRunnerCommands(ScenarioRunner& r) {
    // Core names go in first. A table holds one entry per name, so a module that registers the
    // same name later replaces the earlier handler.
    registerCoreCommands(r);
    registerUiCommands(r);
    registerVehicleCommands(r);
    registerAudioCommands(r);
    registerInputCommands(r);
    registerDeviceCommands(r);
    registerAdCommands(r);
    registerObjectCommands(r);
    registerInspectCommands(r);
    registerAnimCommands(r);
    registerTouchCommands(r);
    registerComponentCommands(r);
    registerWindowCommands(r);
}
