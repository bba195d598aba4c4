/*
 * Turns a RunRecording into one line of JSON and back. write() stores events, loads and controls
 * as small positional arrays, and read() takes them apart by the same positions, so the two must
 * change together. read() checks the format and version first, then passes numbers through Reader,
 * whose checks throw a std::string that becomes part of the error text. Values gather in a local
 * recording, which is moved to the caller only when everything has passed.
 */
#include "platform/replay/RunRecording.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {
// The wrong-format message in read() spells this name out again, so a change here needs one there.
constexpr const char* formatName = "shoreline-replay";

Json eventToJson(const RunRecording::FrameEvent& f) {
    const Input::Event& e = f.event;
    // Kind and key go out as their enum numbers, so renumbering either enum changes what replays
    // already saved mean.
    return Json::array(
        {f.frame, static_cast<int>(e.kind), static_cast<int>(e.key), e.id, e.value.x, e.value.y, e.value.z});
}

/** Throws a text when `j` is not what a recording holds there. */
struct Reader {
    static float number(const Json& j, const char* what) {
        if (!j.is_number()) throw std::string(fmt::format("{} is not a number", what));
        const double v = j.get<double>();
        // Tested as a double, because casting a value beyond float's range is undefined: 1e39 is
        // refused here, the largest float being about 3.4e38.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            throw std::string(fmt::format("{} is out of range", what));
        return static_cast<float>(v);
    }
    static long long integer(const Json& j, const char* what, long long lo, long long hi) {
        if (!j.is_number_integer()) throw std::string(fmt::format("{} is not a whole number", what));
        // Unsigned values are capped at 2^62 before the cast, so a huge one cannot turn negative.
        // The cap lies above every `hi` that read() passes: the largest, for touch ids, is 2^62 -
        // 1, so 2^63 becomes 2^62 and is refused below.
        const long long v =
            j.is_number_unsigned()
                ? static_cast<long long>(std::min<std::uint64_t>(j.get<std::uint64_t>(), 1ull << 62))
                : j.get<long long>();
        if (v < lo || v > hi) throw std::string(fmt::format("{} is out of range", what));
        return v;
    }
    static const Json& array(const Json& j, const char* key) {
        // The key is looked for first because operator[] on a const Json requires it to exist.
        if (!j.contains(key) || !j[key].is_array()) throw std::string(fmt::format("\"{}\" is missing", key));
        return j[key];
    }
};
} // namespace

std::string RunRecording::write() const {
    Json j;
    j["format"] = formatName;
    j["version"] = version;
    j["seed"] = seed;
    j["scene"] = scene;
    Json s = Json::object();
    for (const auto& [key, value] : store)
        s[key] = value;
    j["store"] = s;
    Json f = Json::array();
    // A float widens to double exactly, and dump() writes enough digits to get that double back,
    // so read() ends up with the very same frame time.
    for (float t : frames)
        f.push_back(t);
    j["frames"] = f;
    Json in = Json::array();
    for (const FrameEvent& e : input)
        in.push_back(eventToJson(e));
    j["input"] = in;
    Json l = Json::array();
    for (const SceneLoad& load : loads)
        l.push_back(Json::array({load.frame, load.scene}));
    j["loads"] = l;
    Json c = Json::array();
    for (const VehicleInput& v : car)
        c.push_back(Json::array({v.steer, v.throttle, v.brake, v.handbrake ? 1 : 0}));
    j["car"] = c;
    Json w = Json::array();
    for (const CraftControls& k : craft)
        w.push_back(Json::array({k.stick, k.throttle}));
    j["craft"] = w;
    j["hash"] = hash;
    j["end"] = end;
    return j.dump() + "\n";
}

bool RunRecording::read(const std::string& text, RunRecording& out, std::string& error) {
    // The `false` makes a syntax error come back as a discarded value instead of an exception.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a replay file (not a JSON object)";
        return false;
    }
    if (!j.contains("format") || j["format"] != formatName) {
        error = "not a replay file (no \"format\": \"shoreline-replay\")";
        return false;
    }
    if (!j.contains("version") || !j["version"].is_number_integer()) {
        error = "the replay file says no version";
        return false;
    }
    // Compared before any section is read, so a file of another version gets this message and not
    // a complaint about its contents.
    if (j["version"].get<long long>() != currentVersion) {
        error = fmt::format("the replay was recorded by version {} of the game's replays; this game replays "
                            "version {} only, so it would not play the same",
                            j["version"].dump(), currentVersion);
        return false;
    }
    RunRecording r;
    try {
        if (!j.contains("seed")) throw std::string("\"seed\" is missing");
        r.seed = static_cast<std::uint32_t>(Reader::integer(j["seed"], "the seed", 0, 4294967295LL));
        if (!j.contains("scene") || !j["scene"].is_string() || j["scene"].get<std::string>().empty())
            throw std::string("\"scene\" is missing");
        r.scene = j["scene"].get<std::string>();
        if (!j.contains("store") || !j["store"].is_object()) throw std::string("\"store\" is missing");
        // A Json object keeps its keys sorted, so the settings come back in key order, whatever
        // order they were written in.
        for (const auto& [key, value] : j["store"].items())
            r.store.emplace_back(key, static_cast<std::int32_t>(Reader::integer(
                                          value, "a stored value", std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max())));
        for (const Json& t : Reader::array(j, "frames")) {
            const float dt = Reader::number(t, "a frame time");
            if (!(dt >= 0.0f)) throw std::string("a frame time is out of range");
            r.frames.push_back(dt);
        }
        // One past the last frame's index. The recorder stamps events with the number of finished
        // frames, so after 3 frames (0 to 2) an event that arrives before finish() carries 3 and
        // must still be accepted.
        const long long lastFrame = static_cast<long long>(r.frames.size());
        for (const Json& e : Reader::array(j, "input")) {
            if (!e.is_array() || e.size() != 7) throw std::string("an input event is not 7 numbers");
            FrameEvent f;
            f.frame = Reader::integer(e[0], "an input event's frame", 0, lastFrame);
            // The number is range-checked before the cast, so only 0 to Tilt becomes a Kind; the
            // key below is held under Key::Count in the same way.
            f.event.kind = static_cast<Input::Event::Kind>(Reader::integer(
                e[1], "an input event's kind", 0, static_cast<int>(Input::Event::Kind::Tilt)));
            f.event.key = static_cast<Key>(
                Reader::integer(e[2], "an input event's key", 0, static_cast<int>(Key::Count) - 1));
            f.event.id = Reader::integer(e[3], "a touch id", std::numeric_limits<long long>::min() / 2,
                                         std::numeric_limits<long long>::max() / 2);
            f.event.value = {Reader::number(e[4], "an input value"), Reader::number(e[5], "an input value"),
                             Reader::number(e[6], "an input value")};
            r.input.push_back(f);
        }
        for (const Json& l : Reader::array(j, "loads")) {
            if (!l.is_array() || l.size() != 2) throw std::string("a scene load is not 2 numbers");
            if (!l[1].is_string()) throw std::string("a scene load names no scene");
            r.loads.push_back(
                {Reader::integer(l[0], "a scene load's frame", 0, lastFrame), l[1].get<std::string>()});
        }
        for (const Json& c : Reader::array(j, "car")) {
            if (!c.is_array() || c.size() != 4) throw std::string("a drive input is not 4 numbers");
            VehicleInput v;
            v.steer = Reader::number(c[0], "a steer");
            v.throttle = Reader::number(c[1], "a throttle");
            v.brake = Reader::number(c[2], "a brake");
            // write() stores the flag as 1 or 0; a JSON `true` fails the whole-number check.
            v.handbrake = Reader::integer(c[3], "a handbrake", 0, 1) == 1;
            r.car.push_back(v);
        }
        for (const Json& c : Reader::array(j, "craft")) {
            if (!c.is_array() || c.size() != 2) throw std::string("a craft's controls are not 2 numbers");
            r.craft.push_back({Reader::number(c[0], "a stick"),
                               static_cast<int>(Reader::integer(c[1], "a throttle", -1, 1))});
        }
        if (!j.contains("hash") || !j["hash"].is_string()) throw std::string("\"hash\" is missing");
        r.hash = j["hash"].get<std::string>();
        // Unlike the other sections, `end` may be absent, which leaves the list empty.
        if (j.contains("end")) {
            if (!j["end"].is_array()) throw std::string("\"end\" is not a list of lines");
            for (const Json& line : j["end"]) {
                if (!line.is_string()) throw std::string("\"end\" is not a list of lines");
                r.end.push_back(line.get<std::string>());
            }
        }
    } catch (const std::string& why) {
        error = "a damaged replay file: " + why;
        return false;
    }
    out = std::move(r);
    return true;
}
