#include "platform/anim/AnimatorController.h"

#include "platform/anim/AnimationTypes.h"
#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <initializer_list>
#include <nlohmann/json.hpp>

const char* animatorParameterTypeName(AnimatorParameterType type) {
    switch (type) {
    case AnimatorParameterType::Bool:
        return "bool";
    case AnimatorParameterType::Float:
        return "float";
    case AnimatorParameterType::Trigger:
        return "trigger";
    }
    return "?";
}

int AnimatorControllerData::findParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {
[[noreturn]] void fail(const std::string& message) {
    throw FieldError(message);
}

std::string shown(const Json& j) {
    std::string s = j.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

/** Refuses anything but an object whose keys are all in `allowed`. */
void expectObject(const Json& j, const char* what, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) fail(std::string("expected ") + what + " (an object), got " + shown(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* key : allowed)
            known = known || it.key() == key;
        if (!known) fail("." + it.key() + ": no such field");
    }
}

const Json* member(const Json& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

const Json& required(const Json& j, const char* key) {
    if (const Json* m = member(j, key)) return *m;
    fail(std::string(".") + key + ": missing");
}

/** Runs `fn` with errors placed at ".key". */
template <class F> void at(const char* key, F&& fn) {
    withFieldContext(std::string(".") + key, fn);
}

/** Runs `fn(element, index)` for each element of the list `j[key]` (none when absent). */
template <class F> void eachOf(const Json& j, const char* key, F&& fn) {
    const Json* list = member(j, key);
    if (!list) return;
    at(key, [&] {
        const std::size_t n = jsonArraySize(*list);
        for (std::size_t i = 0; i < n; ++i)
            withFieldContext(fmt::format("[{}]", i), [&] { fn((*list)[i], i); });
    });
}

std::string text(const Json& j, const char* key, bool needed) {
    std::string v;
    if (const Json* m = needed ? &required(j, key) : member(j, key)) at(key, [&] { readValue(v, *m); });
    return v;
}

std::string name(const Json& j) {
    std::string v = text(j, "name", true);
    if (v.empty()) at("name", [] { fail("may not be empty"); });
    return v;
}

/** An optional number of at least 0. */
bool number(const Json& j, const char* key, float& out) {
    const Json* m = member(j, key);
    if (!m) return false;
    at(key, [&] {
        readValue(out, *m);
        if (!std::isfinite(out) || out < 0.0f) fail("must be 0 or more, got " + shown(*m));
    });
    return true;
}

bool flag(const Json& j, const char* key, bool fallback) {
    bool v = fallback;
    if (const Json* m = member(j, key)) at(key, [&] { readValue(v, *m); });
    return v;
}

void readKeyValue(const Json& j, AnimatedKind kind, std::vector<float>& values) {
    const int n = componentsOf(kind);
    auto wrong = [&] { fail(std::string("expected ") + animatedKindName(kind) + ", got " + shown(j)); };
    if (kind == AnimatedKind::Bool) {
        if (!j.is_boolean()) wrong();
        values.push_back(j.get<bool>() ? 1.0f : 0.0f);
        return;
    }
    if (kind == AnimatedKind::Float) {
        if (!j.is_number()) wrong();
        values.push_back(j.get<float>());
        return;
    }
    if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) wrong();
    for (const Json& c : j) {
        if (!c.is_number()) wrong();
        values.push_back(c.get<float>());
    }
}

AnimationCurve readCurve(const Json& j, Registry& registry) {
    expectObject(j, "a curve", {"path", "property", "keys"});
    AnimationCurve c;
    c.path = text(j, "path", false);
    const std::string property = text(j, "property", true);
    at("property", [&] {
        std::string error;
        if (!animationTypes(registry).resolveProperty(property, registry, c.property, error)) fail(error);
    });
    const Json& keys = required(j, "keys");
    at("keys", [&] {
        const std::size_t n = jsonArraySize(keys);
        if (n == 0) fail("a curve needs at least one key");
        for (std::size_t i = 0; i < n; ++i)
            withFieldContext(fmt::format("[{}]", i), [&] {
                const Json& key = keys[i];
                if (!key.is_array() || key.size() != 2 || !key[0].is_number())
                    fail("expected [time, value], got " + shown(key));
                const float time = key[0].get<float>();
                if (!std::isfinite(time) || time < 0.0f) fail("key time must be 0 or more");
                if (!c.times.empty() && time < c.times.back()) fail("key times must not go back");
                c.times.push_back(time);
                readKeyValue(key[1], c.property.kind, c.values);
            });
    });
    return c;
}

AnimationEvent readEvent(const Json& j) {
    expectObject(j, "an animation event", {"time", "operation", "argument"});
    AnimationEvent e;
    if (!number(j, "time", e.time)) fail(".time: missing");
    e.operation = text(j, "operation", true);
    if (e.operation.empty()) at("operation", [] { fail("may not be empty"); });
    if (const Json* a = member(j, "argument")) {
        OpArg& arg = e.argument;
        if (a->is_boolean()) {
            arg.kind = ArgKind::Bool;
            arg.boolValue = a->get<bool>();
        } else if (a->is_number_integer()) {
            arg.kind = ArgKind::Int;
            at("argument", [&] { readValue(arg.intValue, *a); });
        } else if (a->is_number()) {
            arg.kind = ArgKind::Float;
            arg.floatValue = a->get<float>();
        } else if (a->is_string()) {
            arg.kind = ArgKind::Text;
            arg.text = a->get<std::string>();
        } else {
            at("argument", [&] { fail("expected a number, true or false, or a text, got " + shown(*a)); });
        }
    }
    return e;
}

void readClip(const Json& j, AnimationClip& clip, Registry& registry) {
    expectObject(j, "a clip", {"length", "loop", "curves", "events"});
    clip.loop = flag(j, "loop", false);
    eachOf(j, "curves", [&](const Json& c, std::size_t) { clip.curves.push_back(readCurve(c, registry)); });
    eachOf(j, "events", [&](const Json& e, std::size_t) { clip.events.push_back(readEvent(e)); });
    float last = 0.0f;
    for (const AnimationCurve& c : clip.curves)
        last = std::max(last, c.times.back());
    for (const AnimationEvent& e : clip.events)
        last = std::max(last, e.time);
    if (!number(j, "length", clip.length)) clip.length = last;
    if (clip.loop && clip.length <= 0.0f) fail(".length: a looping clip needs a length above 0");
    for (std::size_t i = 0; i < clip.events.size(); ++i)
        if (clip.events[i].time > clip.length)
            fail(fmt::format(".events[{}].time: after the end of the clip ({} s)", i, clip.length));
}

StateBehaviourEntry readStateBehaviour(const Json& j, FieldReader& reader) {
    expectObject(j, "a state behaviour", {"type", "fields"});
    const std::string typeName = text(j, "type", true);
    StateBehaviourEntry entry;
    at("type", [&] {
        entry.type = animationTypes(reader.engine().registry).findStateBehaviour(typeName);
        if (!entry.type) fail("no state behaviour type '" + typeName + "'");
    });
    entry.prototype = entry.type->create();
    if (const Json* fields = member(j, "fields")) {
        StateBehaviour& p = *entry.prototype;
        at("fields", [&] { readDescribedFields([&p](Describer& d) { p.describe(d); }, *fields, reader); });
    }
    return entry;
}

AnimatorState readState(const Json& j, FieldReader& reader) {
    expectObject(j, "a state", {"name", "tag", "speed", "clip", "behaviours"});
    AnimatorState s;
    s.name = name(j);
    if (s.name == "*") at("name", [] { fail("'*' stands for any state and can't name one"); });
    s.tag = text(j, "tag", false);
    number(j, "speed", s.speed);
    if (const Json* clip = member(j, "clip"))
        at("clip", [&] { readClip(*clip, s.clip, reader.engine().registry); });
    eachOf(j, "behaviours",
           [&](const Json& b, std::size_t) { s.behaviours.push_back(readStateBehaviour(b, reader)); });
    return s;
}

int stateIndex(const AnimatorLayer& layer, const std::string& stateName) {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == stateName) return static_cast<int>(i);
    fail("no state '" + stateName + "' in this layer");
}

TransitionCondition readCondition(const Json& j, const AnimatorControllerData& data) {
    expectObject(j, "a condition", {"parameter", "is", "greater", "less"});
    TransitionCondition c;
    const std::string parameter = text(j, "parameter", true);
    c.parameter = data.findParameter(parameter);
    if (c.parameter < 0) at("parameter", [&] { fail("no parameter '" + parameter + "'"); });
    const AnimatorParameterType type = data.parameters[static_cast<std::size_t>(c.parameter)].type;
    const Json* is = member(j, "is");
    const Json* greater = member(j, "greater");
    const Json* less = member(j, "less");
    const std::string what = std::string("'") + parameter + "' is a " + animatorParameterTypeName(type);
    switch (type) {
    case AnimatorParameterType::Bool: {
        if (!is || greater || less) fail(what + ": test it with \"is\": true or false");
        bool v = false;
        at("is", [&] { readValue(v, *is); });
        c.mode = v ? TransitionCondition::Mode::IsTrue : TransitionCondition::Mode::IsFalse;
        break;
    }
    case AnimatorParameterType::Float:
        if (is || (greater != nullptr) == (less != nullptr))
            fail(what + ": test it with one of \"greater\" or \"less\"");
        c.mode = greater ? TransitionCondition::Mode::Greater : TransitionCondition::Mode::Less;
        at(greater ? "greater" : "less", [&] { readValue(c.threshold, greater ? *greater : *less); });
        break;
    case AnimatorParameterType::Trigger:
        if (is || greater || less) fail(what + ": name it alone, it holds when set");
        c.mode = TransitionCondition::Mode::Triggered;
        break;
    }
    return c;
}

StateTransition readTransition(const Json& j, const AnimatorLayer& layer,
                               const AnimatorControllerData& data) {
    expectObject(j, "a transition", {"from", "to", "conditions", "exitTime", "duration"});
    StateTransition t;
    const std::string from = text(j, "from", true);
    if (from != "*") at("from", [&] { t.from = stateIndex(layer, from); });
    const std::string to = text(j, "to", true);
    at("to", [&] { t.to = stateIndex(layer, to); });
    eachOf(j, "conditions",
           [&](const Json& c, std::size_t) { t.conditions.push_back(readCondition(c, data)); });
    t.hasExitTime = number(j, "exitTime", t.exitTime);
    number(j, "duration", t.duration);
    if (t.conditions.empty() && !t.hasExitTime)
        fail("a transition needs conditions or an exit time, or it would be taken on every frame");
    return t;
}

AnimatorLayer readLayer(const Json& j, const AnimatorControllerData& data, FieldReader& reader) {
    expectObject(j, "a layer", {"name", "default", "states", "transitions"});
    AnimatorLayer layer;
    layer.name = text(j, "name", false);
    required(j, "states");
    eachOf(j, "states", [&](const Json& s, std::size_t i) {
        layer.states.push_back(readState(s, reader));
        for (std::size_t k = 0; k < i; ++k)
            if (layer.states[k].name == layer.states[i].name)
                fail("two states named '" + layer.states[i].name + "'");
    });
    if (layer.states.empty()) at("states", [] { fail("a layer needs at least one state"); });
    const std::string defaultState = text(j, "default", false);
    if (!defaultState.empty()) at("default", [&] { layer.defaultState = stateIndex(layer, defaultState); });
    eachOf(j, "transitions",
           [&](const Json& t, std::size_t) { layer.transitions.push_back(readTransition(t, layer, data)); });
    return layer;
}

AnimatorParameter readParameter(const Json& j) {
    expectObject(j, "a parameter", {"name", "type", "default"});
    AnimatorParameter p;
    p.name = name(j);
    const std::string type = text(j, "type", true);
    if (type == "bool")
        p.type = AnimatorParameterType::Bool;
    else if (type == "float")
        p.type = AnimatorParameterType::Float;
    else if (type == "trigger")
        p.type = AnimatorParameterType::Trigger;
    else
        at("type", [&] { fail("expected \"bool\", \"float\" or \"trigger\", got \"" + type + "\""); });
    if (const Json* d = member(j, "default")) {
        at("default", [&] {
            if (p.type == AnimatorParameterType::Trigger) fail("a trigger starts unset and has no default");
            if (p.type == AnimatorParameterType::Bool) {
                bool v = false;
                readValue(v, *d);
                p.defaultValue = v ? 1.0f : 0.0f;
            } else {
                readValue(p.defaultValue, *d);
            }
        });
    }
    return p;
}

class CodeFieldReader : public FieldReader {
public:
    explicit CodeFieldReader(Engine& e) : engine_(e) {}
    void deferRef(const Json&, const char*, std::function<bool(SceneObject*, Behaviour*)>) override {
        fail("a controller made in code can't hold references");
    }
    Engine& engine() override { return engine_; }

private:
    Engine& engine_;
};
} // namespace

AnimatorController AnimatorController::read(const Json& description, FieldReader& reader) {
    AnimatorController c;
    if (description.is_null()) return c;
    expectObject(description, "a controller", {"parameters", "layers"});
    auto data = std::make_shared<AnimatorControllerData>();
    data->source = description.dump();
    eachOf(description, "parameters", [&](const Json& p, std::size_t i) {
        data->parameters.push_back(readParameter(p));
        for (std::size_t k = 0; k < i; ++k)
            if (data->parameters[k].name == data->parameters[i].name)
                fail("two parameters named '" + data->parameters[i].name + "'");
    });
    eachOf(description, "layers",
           [&](const Json& l, std::size_t) { data->layers.push_back(readLayer(l, *data, reader)); });
    c.data_ = std::move(data);
    return c;
}

AnimatorController AnimatorController::fromJson(const Json& description, Engine& engine) {
    CodeFieldReader reader(engine);
    return read(description, reader);
}

void FieldTraits<AnimatorController>::write(const AnimatorController& v, Json& out) {
    if (v.data())
        out = Json::parse(v.data()->source);
    else
        out = nullptr;
}
