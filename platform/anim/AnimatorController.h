// AnimatorController: the state machine that an animator plays, as a scene file describes it.
//
// A controller has parameters (bool, float and trigger) and layers; a layer has states, a default state
// and transitions. A state has a name, a tag, a speed, a clip (AnimationClip.h) and state behaviours
// (StateBehaviour.h). A transition goes from one state (or from any state, "*") to another when all of its
// conditions hold and, if it has an exit time, once the source state's normalized time has reached it; it
// blends the two states' poses over its duration in seconds.
//
//     "controller": {
//       "parameters": [{"name": "On", "type": "bool"}],
//       "layers": [{"name": "Base", "default": "Hidden",
//         "states": [{"name": "Hidden"}, {"name": "Shown", "tag": "Visible", "clip": {...}}],
//         "transitions": [
//           {"from": "Hidden", "to": "Shown", "duration": 0.1, "conditions": [{"parameter": "On", "is":
//           true}]},
//           {"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "On", "is": false}]}]}]}
//
// Conditions: {"parameter": "On", "is": true} for a bool, {"parameter": "Speed", "greater": 0.5} or
// {"parameter": "Speed", "less": 0.5} for a float, {"parameter": "Hit"} for a trigger (used up when its
// transition is taken). Reading checks everything it can (unknown states, parameters, properties and
// state behaviour types, values of the wrong shape) and refuses the description with a FieldError that
// names the place, as in ".layers[0].transitions[1].to: no state 'Shwn' in this layer".
//
// The read description is immutable and shared: copies of an animator (prefabs, run-time copies) play the
// same controller data, each with its own parameters, states and state behaviour instances.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/core/Describer.h"

enum class AnimatorParameterType { Bool, Float, Trigger };
const char* animatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    /** The starting value (a bool or trigger: 0 or 1). */
    float defaultValue = 0.0f;
};

struct TransitionCondition {
    enum class Mode { IsTrue, IsFalse, Greater, Less, Triggered };
    int parameter = 0;
    Mode mode = Mode::IsTrue;
    float threshold = 0.0f;
};

struct StateTransition {
    static constexpr int anyState = -1;
    /** The source state's index in its layer, or anyState. */
    int from = anyState;
    int to = 0;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    /** Normalized time of the source state from which the transition may go. */
    float exitTime = 0.0f;
    /** Seconds over which the two states blend; 0 switches at once. */
    float duration = 0.0f;
};

/** A state behaviour as the description gives it: the fields of each animator's instance come from here. */
struct StateBehaviourEntry {
    const StateBehaviourType* type = nullptr;
    std::unique_ptr<StateBehaviour> prototype;
};

struct AnimatorState {
    std::string name;
    std::string tag;
    float speed = 1.0f;
    AnimationClip clip;
    std::vector<StateBehaviourEntry> behaviours;
};

struct AnimatorLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<StateTransition> transitions;
};

struct AnimatorControllerData {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    /** The description as read, written back when the field is saved. */
    std::string source;

    /** The index of parameter `name`, or -1. */
    int findParameter(std::string_view name) const;
};

class AnimatorController {
public:
    AnimatorController() = default;

    /** Reads a description (null: no controller); throws FieldError naming what is wrong and where. */
    static AnimatorController read(const Json& description, FieldReader& reader);
    /** Reads a description for an animator set up in code; it may not hold references. */
    static AnimatorController fromJson(const Json& description, Engine& engine);

    const AnimatorControllerData* data() const { return data_.get(); }
    explicit operator bool() const { return static_cast<bool>(data_); }

private:
    std::shared_ptr<const AnimatorControllerData> data_;
};

template <> struct FieldTraits<AnimatorController> {
    static constexpr const char* kind = "controller";
    static void read(AnimatorController& v, const Json& j, FieldReader& r) {
        v = AnimatorController::read(j, r);
    }
    static void write(const AnimatorController& v, Json& out);
    static void copy(AnimatorController& d, const AnimatorController& s, const RefRemap&) { d = s; }
};
