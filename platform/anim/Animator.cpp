/*
 * Plays a controller: each layer runs one state and, during a transition, a second one whose pose
 * is blended in. build() turns the controller into run data (parameter values, state behaviour
 * copies, channels bound to target properties), and ensureRuntime() repeats that when the
 * controller has changed, but not during an advance. update() then takes the layers in order:
 * enter the first state, pick a transition, move time on and raise events, call the state
 * behaviours, write the pose. Getters read the controller and answer with its defaults while the
 * run data doesn't match it.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

void FieldTraits<AnimatorUpdateMode>::read(AnimatorUpdateMode& v, const Json& j, FieldReader&) {
    std::string mode;
    readValue(mode, j);
    if (mode == "normal")
        v = AnimatorUpdateMode::Normal;
    else if (mode == "unscaled")
        v = AnimatorUpdateMode::Unscaled;
    else
        throw FieldError("expected \"normal\" or \"unscaled\", got \"" + mode + "\"");
}

void FieldTraits<AnimatorUpdateMode>::write(const AnimatorUpdateMode& v, Json& out) {
    out = v == AnimatorUpdateMode::Unscaled ? "unscaled" : "normal";
}

namespace {
const std::string noText;

// Maps each reference to itself, so a state behaviour copied from its prototype goes on pointing
// at the same objects.
class SameRefs : public RefRemap {
public:
    Trackable* map(Trackable* original) const override { return original; }
};
} // namespace

Animator::Animator() = default;

Animator::~Animator() {
    // The service's destructor clears registered_, so a service that went first isn't called here.
    if (registered_ && service_) service_->remove(*this);
}

void Animator::describe(Describer& d) {
    Behaviour::describe(d);
    d.field("controller", controller);
    d.field("updateMode", updateMode);
}

void Animator::onCreate() {
    // Has to come before checkEvents(), which reads the built controller.
    ensureRuntime();
    checkEvents();
}

void Animator::onEnable() {
    service_ = &engine().service<Animation>();
    service_->add(*this);
}

void Animator::onDisable() {
    if (service_) service_->remove(*this);
}

void Animator::setController(AnimatorController c) {
    controller = std::move(c);
    ensureRuntime();
}

// ---- Runtime ----

void Animator::ensureRuntime() {
    // A controller swapped during an advance takes over at the next one.
    if (advancing_ || runtimeCurrent()) return;
    build();
}

void Animator::build() {
    // A build starts over: parameter values, state times and state behaviour instances of the
    // previous run are dropped. built_ is kept apart from `controller`, so that replacing the
    // latter during an advance doesn't change which states are being played.
    built_ = controller;
    parameters_.clear();
    layers_.clear();
    stateBase_.clear();
    states_.clear();
    channels_.clear();
    const AnimatorControllerData* data = built_.data();
    if (!data) return;
    for (const AnimatorParameter& p : data->parameters)
        parameters_.push_back(p.defaultValue);

    // The largest number of events in one clip, used below to size due_.
    std::size_t mostEvents = 0;
    for (const AnimatorLayer& layer : data->layers) {
        LayerRun r;
        r.state = layer.defaultState;
        layers_.push_back(r);
        // The states of all layers lie in one flat list, and this is where the layer's own begin.
        // With layers of 3 and 2 states the bases are 0 and 3, so state 1 of the second layer is
        // entry 4.
        stateBase_.push_back(static_cast<int>(states_.size()));
        for (const AnimatorState& s : layer.states) {
            StateRun sr;
            for (const AnimationCurve& c : s.clip.curves) {
                // One channel per target and property, shared by every state and layer that keys it.
                int ch = -1;
                for (std::size_t i = 0; i < channels_.size() && ch < 0; ++i)
                    if (channels_[i].path == c.path && channels_[i].property == c.property.name)
                        ch = static_cast<int>(i);
                if (ch < 0) {
                    Channel channel;
                    channel.path = c.path;
                    channel.property = c.property.name;
                    channel.kind = c.property.kind;
                    // Targets are looked up here, at build time, and not again for each frame.
                    SceneObject* target = object().findChild(c.path);
                    if (!target)
                        logWarning(
                            fmt::format("animator on {}: state '{}' keys {}.{}, but there is no object '{}'",
                                        object().path(), s.name, c.path, c.property.name, c.path));
                    else if (!c.property.bind(*target, channel.binding))
                        logWarning(fmt::format(
                            "animator on {}: state '{}' keys {} of {}, which has nothing to take it",
                            object().path(), s.name, c.property.name,
                            c.path.empty() ? "its own object" : "'" + c.path + "'"));
                    // The channel is added even when nothing could be bound. Later curves with the
                    // same target and property then find it and don't warn again.
                    ch = static_cast<int>(channels_.size());
                    channels_.push_back(std::move(channel));
                } else if (channels_[static_cast<std::size_t>(ch)].kind != c.property.kind) {
                    ch = -1; // the same name resolved to another kind; can't happen with one registry
                }
                // One entry per curve, -1 included, because samplePose() uses the curve's number
                // as the index into this list.
                sr.curveChannels.push_back(ch);
            }
            for (const StateBehaviourEntry& entry : s.behaviours) {
                // The animator gets its own instance, so what a behaviour stores while running
                // doesn't reach the prototype in the controller.
                std::unique_ptr<StateBehaviour> b = entry.type->create();
                StateBehaviour& dst = *b;
                StateBehaviour& src = *entry.prototype;
                copyDescribedFields([&dst](Describer& x) { dst.describe(x); },
                                    [&src](Describer& x) { src.describe(x); }, SameRefs());
                sr.behaviours.push_back(std::move(b));
            }
            mostEvents = std::max(mostEvents, s.clip.events.size());
            states_.push_back(std::move(sr));
        }
    }
    touched_.clear();
    // Both lists are reserved for their worst case: writePose() lists a channel at most once, and
    // play() gathers the events of one clip at a time. Neither has to grow during a frame.
    touched_.reserve(channels_.size());
    due_.clear();
    due_.reserve(mostEvents);
}

void Animator::checkEvents() {
    const AnimatorControllerData* data = built_.data();
    if (!data) return;
    for (const AnimatorLayer& layer : data->layers)
        for (const AnimatorState& s : layer.states)
            for (const AnimationEvent& e : s.clip.events) {
                // One behaviour that fits is enough. It fits when its operation takes no argument,
                // takes the kind given, or takes a float where the event gives an int. A misfit is
                // only logged; the event stays in the clip.
                bool taken = false;
                for (const auto& b : object().behaviours()) {
                    OperationInfo op;
                    if (!findOperation(*b, e.operation, op)) continue;
                    const ArgKind given = e.argument.kind;
                    taken = taken || op.arg == ArgKind::None || op.arg == given ||
                            (op.arg == ArgKind::Float && given == ArgKind::Int);
                }
                if (!taken)
                    logWarning(fmt::format(
                        "animator on {}: the event '{}' of state '{}' at {} s has no behaviour on "
                        "this object to take it{}",
                        object().path(), e.operation, s.name, e.time,
                        e.argument.kind == ArgKind::None
                            ? ""
                            : std::string(" with a ") + argKindName(e.argument.kind)));
            }
}

// The key for parameters is the bare name, so a missing parameter and one of the wrong type share
// a single warning. build() doesn't clear the list, so it outlasts a change of controller.
void Animator::warnOnce(const std::string& key, const std::string& text) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    logWarning(text);
}

// ---- Parameters ----

int Animator::parameterIndex(std::string_view name, AnimatorParameterType type) const {
    // Searches `controller`, not built_: the index returned belongs to the controller last set,
    // which during an advance may not be the one running. Callers must check runtimeCurrent()
    // before using it on parameters_.
    const AnimatorControllerData* data = controller.data();
    const int i = data ? data->findParameter(name) : -1;
    if (i < 0) {
        warnOnce(std::string(name), fmt::format("animator on {}: no parameter '{}'", object().path(), name));
        return -1;
    }
    const AnimatorParameterType actual = data->parameters[static_cast<std::size_t>(i)].type;
    if (actual != type) {
        warnOnce(std::string(name),
                 fmt::format("animator on {}: parameter '{}' is a {}, not a {}", object().path(), name,
                             animatorParameterTypeName(actual), animatorParameterTypeName(type)));
        return -1;
    }
    return i;
}

// Needs an index from parameterIndex(), which also ensures that the controller has data. While the
// run data belongs to another controller the index would hit an unrelated value, so the new
// controller's default is returned.
float Animator::parameterValue(int index) const {
    if (runtimeCurrent()) return parameters_[static_cast<std::size_t>(index)];
    return controller.data()->parameters[static_cast<std::size_t>(index)].defaultValue;
}

bool Animator::hasParameter(std::string_view name) const {
    return controller.data() && controller.data()->findParameter(name) >= 0;
}

bool Animator::getBool(std::string_view name) const {
    const int i = parameterIndex(name, AnimatorParameterType::Bool);
    return i >= 0 && parameterValue(i) != 0.0f;
}

void Animator::setBool(std::string_view name, bool value) {
    const int i = parameterIndex(name, AnimatorParameterType::Bool);
    if (i < 0) return;
    ensureRuntime();
    // Values of all types are stored as floats, a flag as 1 or 0. If the controller was swapped
    // during this advance, ensureRuntime() has left the old run data in place and the write is
    // skipped, as `i` counts the new controller's parameters.
    if (runtimeCurrent()) parameters_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}

float Animator::getFloat(std::string_view name) const {
    const int i = parameterIndex(name, AnimatorParameterType::Float);
    return i >= 0 ? parameterValue(i) : 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
    const int i = parameterIndex(name, AnimatorParameterType::Float);
    if (i < 0) return;
    ensureRuntime();
    if (runtimeCurrent()) parameters_[static_cast<std::size_t>(i)] = value;
}

// A trigger isn't tied to a frame: it stays set until a transition that lists it is taken,
// resetTrigger() clears it, or a rebuild restores the defaults.
void Animator::setTrigger(std::string_view name) {
    const int i = parameterIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return;
    ensureRuntime();
    if (runtimeCurrent()) parameters_[static_cast<std::size_t>(i)] = 1.0f;
}

void Animator::resetTrigger(std::string_view name) {
    const int i = parameterIndex(name, AnimatorParameterType::Trigger);
    if (i < 0) return;
    ensureRuntime();
    if (runtimeCurrent()) parameters_[static_cast<std::size_t>(i)] = 0.0f;
}

// ---- States ----

int Animator::layerCount() const {
    return controller.data() ? static_cast<int>(controller.data()->layers.size()) : 0;
}

// Common lookup of the getters, null for a missing controller or a layer out of range, which they
// turn into empty text or a default info. Before the run data matches the controller, a layer
// counts as resting in its default state with no transition.
const AnimatorState* Animator::stateOf(int layer, bool next) const {
    const AnimatorControllerData* data = controller.data();
    if (!data || layer < 0 || layer >= static_cast<int>(data->layers.size())) return nullptr;
    const AnimatorLayer& l = data->layers[static_cast<std::size_t>(layer)];
    if (!runtimeCurrent()) return next ? nullptr : &l.states[static_cast<std::size_t>(l.defaultState)];
    const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    const int s = next ? r.next : r.state;
    // `next` is negative outside a transition; isInTransition() relies on the null this gives.
    return s < 0 ? nullptr : &l.states[static_cast<std::size_t>(s)];
}

const std::string& Animator::currentStateName(int layer) const {
    const AnimatorState* s = stateOf(layer, false);
    return s ? s->name : noText;
}

const std::string& Animator::currentStateTag(int layer) const {
    const AnimatorState* s = stateOf(layer, false);
    return s ? s->tag : noText;
}

bool Animator::isInTransition(int layer) const {
    return stateOf(layer, true) != nullptr;
}

const std::string& Animator::nextStateName(int layer) const {
    const AnimatorState* s = stateOf(layer, true);
    return s ? s->name : noText;
}

float Animator::currentStateNormalizedTime(int layer) const {
    return currentStateInfo(layer).normalizedTime;
}

AnimatorStateInfo Animator::currentStateInfo(int layer) const {
    const AnimatorState* s = stateOf(layer, false);
    if (!s) return {};
    const double time = runtimeCurrent() ? layers_[static_cast<std::size_t>(layer)].time : 0.0;
    AnimatorStateInfo info;
    info.name = s->name;
    info.tag = s->tag;
    info.layer = layer;
    // Not wrapped for a looping clip: 5 s played of a 2 s clip gives 2.5.
    info.normalizedTime = s->clip.normalizedTime(time);
    info.length = s->clip.length;
    info.loop = s->clip.loop;
    return info;
}

// Reads built_, where currentStateInfo() reads `controller`: state behaviours must be told about
// the state being run even if one of them has just swapped the controller.
AnimatorStateInfo Animator::infoOf(int layer, int state, double time) const {
    const AnimatorState& s =
        built_.data()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    AnimatorStateInfo info;
    info.name = s.name;
    info.tag = s.tag;
    info.layer = layer;
    info.normalizedTime = s.clip.normalizedTime(time);
    info.length = s.clip.length;
    info.loop = s.clip.loop;
    return info;
}

// ---- Advancing ----

void Animator::update(float seconds) {
    if (!live()) return;
    ensureRuntime();
    if (!built_.data()) return;
    // While this is set, ensureRuntime() doesn't rebuild. Without it a callback that sets a
    // controller would clear the lists that advanceLayer() and play() hold references into.
    advancing_ = true;
    for (int layer = 0; layer < static_cast<int>(layers_.size()); ++layer)
        if (!advanceLayer(layer, seconds)) break;
    advancing_ = false;
}

// Each step below that calls out (state behaviours, events, activation keys) returns false once the
// animator has stopped taking part (its object deactivated, it was disabled or is being destroyed); the
// advance then ends where it is and goes on from there when the animator runs again.
bool Animator::advanceLayer(int layer, float seconds) {
    LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    if (!r.entered) {
        // Marked before the callbacks, so an advance that one of them cuts short doesn't enter the
        // state a second time.
        r.entered = true;
        if (!enterState(layer, r.state)) return false;
    }
    // A transition under way isn't interrupted; the next one is picked after it has finished.
    if (r.next < 0) {
        if (const StateTransition* t = pickTransition(layer)) {
            // Only the triggers that the chosen transition lists are used up; others stay set for
            // later. This comes before enterState(), so a trigger set again in onStateEnter isn't
            // lost.
            for (const TransitionCondition& c : t->conditions)
                if (c.mode == TransitionCondition::Mode::Triggered)
                    parameters_[static_cast<std::size_t>(c.parameter)] = 0.0f;
            // The transition is fully recorded before the callbacks, so a state behaviour that
            // asks isInTransition() or nextStateName() in onStateEnter already gets the new
            // answer.
            r.next = t->to;
            r.nextTime = 0.0;
            r.nextFresh = true;
            r.elapsed = 0.0;
            r.duration = t->duration;
            r.settled = false;
            if (!enterState(layer, r.next)) return false;
            // With no duration the target becomes the current state at once: the source is exited
            // without playing this step, and the target plays all of it below.
            if (r.duration <= 0.0f && !finishTransition(layer)) return false;
        }
    }
    if (!play(layer, r.state, r.time, r.fresh, seconds)) return false;
    if (r.next >= 0) {
        if (!play(layer, r.next, r.nextTime, r.nextFresh, seconds)) return false;
        r.elapsed += seconds;
        // Summed frame times can fall a hair short of the duration; the tolerance ends the
        // transition in that frame and not one later.
        if (r.elapsed + AnimationClip::timeTolerance >= r.duration && !finishTransition(layer)) return false;
    }
    // Both states are updated during a blend. Once finishTransition() has run, `next` is -1 and
    // just the new state is.
    for (int s : {r.state, r.next}) {
        if (s < 0) continue;
        StateRun& sr = run(layer, s);
        if (sr.behaviours.empty()) continue;
        const AnimatorStateInfo info = infoOf(layer, s, s == r.state ? r.time : r.nextTime);
        for (std::size_t i = 0; i < sr.behaviours.size(); ++i) {
            sr.behaviours[i]->onStateUpdate(*this, info);
            if (!live()) return false;
        }
    }
    // The pose comes last, so a keyed value written here replaces what an event or onStateUpdate
    // gave that property. Where two layers write the same property in one update, the later
    // layer's value stands.
    return writePose(layer);
}

bool Animator::conditionsHold(const StateTransition& t) const {
    for (const TransitionCondition& c : t.conditions) {
        const float v = parameters_[static_cast<std::size_t>(c.parameter)];
        bool holds = false;
        switch (c.mode) {
        case TransitionCondition::Mode::IsTrue:
            holds = v != 0.0f;
            break;
        case TransitionCondition::Mode::IsFalse:
            holds = v == 0.0f;
            break;
        case TransitionCondition::Mode::Greater:
            holds = v > c.threshold;
            break;
        case TransitionCondition::Mode::Less:
            holds = v < c.threshold;
            break;
        case TransitionCondition::Mode::Triggered:
            holds = v != 0.0f;
            break;
        }
        if (!holds) return false;
    }
    return true;
}

const StateTransition* Animator::pickTransition(int layer) const {
    const AnimatorLayer& l = built_.data()->layers[static_cast<std::size_t>(layer)];
    const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    const AnimationClip& clip = l.states[static_cast<std::size_t>(r.state)].clip;
    // Counts passes of a looping clip too, so an exit time of 0.5 is met from the middle of the
    // first pass onwards, not just in the second half of each. A clip of no length gives 1. As
    // this runs before play(), an exit time reached in one update starts its transition in the
    // next.
    const float normalized = clip.normalizedTime(r.time + AnimationClip::timeTolerance);
    // Transitions from any state go before those of the current state; within each group the first
    // in the layer's order that holds wins.
    for (bool any : {true, false})
        for (const StateTransition& t : l.transitions) {
            // A transition from any state is passed over when it leads to the current state.
            // Otherwise one whose condition stays true would restart that state again and again.
            if (any ? (t.from != StateTransition::anyState || t.to == r.state) : t.from != r.state) continue;
            if (t.hasExitTime && normalized < t.exitTime) continue;
            if (conditionsHold(t)) return &t;
        }
    return nullptr;
}

bool Animator::enterState(int layer, int state) {
    StateRun& sr = run(layer, state);
    if (sr.behaviours.empty()) return live();
    // The state has just begun, so its behaviours are told a played time of 0.
    const AnimatorStateInfo info = infoOf(layer, state, 0.0);
    for (std::size_t i = 0; i < sr.behaviours.size(); ++i) {
        sr.behaviours[i]->onStateEnter(*this, info);
        if (!live()) return false;
    }
    return true;
}

// The time is a parameter because finishTransition() has by then put the target's time in the
// layer.
bool Animator::exitState(int layer, int state, double time) {
    StateRun& sr = run(layer, state);
    if (sr.behaviours.empty()) return live();
    const AnimatorStateInfo info = infoOf(layer, state, time);
    for (std::size_t i = 0; i < sr.behaviours.size(); ++i) {
        sr.behaviours[i]->onStateExit(*this, info);
        if (!live()) return false;
    }
    return true;
}

bool Animator::finishTransition(int layer) {
    LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    const int source = r.state;
    const double sourceTime = r.time;
    // The target keeps the time it played during the blend: after a 0.25 s transition at speed 1
    // it goes on from about 0.25 s. `fresh` moves along, so that after a transition of no duration
    // an event at time 0 is still raised. All this precedes exitState(), whose callbacks therefore
    // see the target as the current state.
    r.state = r.next;
    r.time = r.nextTime;
    r.fresh = r.nextFresh;
    r.next = -1;
    // The target's pose still has to be written unblended, even if its clip has already ended.
    r.settled = false;
    return exitState(layer, source, sourceTime);
}

bool Animator::play(int layer, int state, double& time, bool& fresh, float seconds) {
    const AnimatorState& s =
        built_.data()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const double from = time;
    const bool includeFrom = fresh;
    // `time` and `fresh` refer to the layer's own fields and are stored before any event runs, so
    // an advance that an event cuts short doesn't raise the same events again. Speed scales the
    // step: 0.1 s at speed 2 moves the state on by 0.2 s.
    time += static_cast<double>(seconds) * s.speed;
    fresh = false;
    if (s.clip.events.empty()) return true;
    due_.clear();
    s.clip.dueEvents(from, time, includeFrom, due_);
    // An event may change anything, even end this advance: index the list, which nothing else fills now.
    for (std::size_t i = 0; i < due_.size(); ++i) {
        const AnimationEvent& e = *due_[i];
        const auto& behaviours = object().behaviours();
        // The size is read again at each step, as an operation may add behaviours to the object.
        // The call goes to each behaviour that has the operation, not just the first.
        for (std::size_t k = 0; k < behaviours.size(); ++k) {
            Behaviour& b = *behaviours[k];
            if (b.isDestroying()) continue;
            OperationInfo op;
            if (findOperation(b, e.operation, op)) callOperation(b, e.operation, e.argument);
            if (!live()) return false;
        }
    }
    return true;
}

void Animator::samplePose(int layer, int state, double time, float weight, bool blend) {
    const AnimatorState& s =
        built_.data()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    const StateRun& sr = run(layer, state);
    const float t = s.clip.clipTime(time);
    // Room for four components, the most a curve may have here.
    float v[4];
    for (std::size_t i = 0; i < s.clip.curves.size(); ++i) {
        const int ch = sr.curveChannels[i];
        if (ch < 0) continue;
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        const AnimationCurve& curve = s.clip.curves[i];
        curve.sample(t, v);
        const int n = curve.components();
        // Blending needs a value that the source state put there in this pose: 10 from the source
        // and 20 here at weight 0.25 give 12.5. A property that only the target state keys takes
        // its value in full from the first frame, and one that only the source keys stays
        // unblended until the transition ends.
        if (blend && c.touched) {
            for (int k = 0; k < n; ++k)
                c.values[k] += (v[k] - c.values[k]) * weight;
        } else {
            std::copy_n(v, n, c.values);
            if (!c.touched) {
                c.touched = true;
                // Listed on the first touch only, so writePose() applies each channel once, after
                // blending.
                touched_.push_back(ch);
            }
        }
    }
}

bool Animator::writePose(int layer) {
    LayerRun& r = layers_[static_cast<std::size_t>(layer)];
    // The held last pose has been written already. Skipping it leaves these properties to other
    // code until a transition starts.
    if (r.next < 0 && r.settled) return true;
    const AnimatorState& current =
        built_.data()->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(r.state)];
    touched_.clear();
    samplePose(layer, r.state, r.time, 1.0f, false);
    if (r.next >= 0) {
        // The share of the target: 0.1 s into a 0.4 s transition gives 0.25. The source is sampled
        // first, in full, as the base to blend from.
        const float w =
            r.duration > 0.0f ? static_cast<float>(std::clamp(r.elapsed / r.duration, 0.0, 1.0)) : 1.0f;
        samplePose(layer, r.next, r.nextTime, w, true);
    }
    bool alive = true;
    for (int ch : touched_) {
        Channel& c = channels_[static_cast<std::size_t>(ch)];
        // Cleared even after the animator has stopped, which is why the loop doesn't break off. A
        // flag left set would keep the channel out of touched_ next time, and its value would no
        // longer be applied.
        c.touched = false;
        if (!alive || !c.binding.live()) continue;
        c.binding.apply(c.binding.target, c.values);
        // Writing a flag can switch off the animator's own object, so live() is asked again after
        // flags.
        if (c.kind == AnimatedKind::Bool) alive = live();
    }
    // Settles only after a complete write of a clip that has ended, outside a transition. A pose
    // that was cut short is written again when the animator next runs.
    if (alive && r.next < 0 && current.clip.finished(r.time)) r.settled = true;
    return alive;
}
