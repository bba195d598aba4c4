// Animator: the component that plays an animation state machine (AnimatorController.h) on its object.
//
// Scene files give it a controller and say whether it runs on scaled time ("normal", the default) or on
// unscaled time ("unscaled": it goes on moving while the game is frozen, as the pause, game-over and
// level-clear panels must):
//
//     {"type": "Animator", "fields": {"updateMode": "unscaled", "controller": {...}}}
//
// Game code drives it through its parameters and reads where it is:
//
//     animator->setBool("On", true);
//     if (animator->currentStateName() == "Open") ...
//
// The Animation service advances every enabled animator once per frame, after routines (step 6 of a
// frame). One advance of a layer: a layer that has not yet entered its default state enters it; if no
// transition is running, the first transition that holds starts (transitions from any state first, then
// those of the current state, each in file order; a transition from any state doesn't go into the current
// state) and its target state is entered; both playing states move on by the frame time times their speed
// and fire the animation events they passed; a transition whose duration is over ends, leaving its source
// state; then the pose is written. A transition runs to its end once started (no interruptions), and a
// layer starts at most one transition per advance.
//
// The current state is the source state until its transition has ended: currentStateName() reports the
// source while isInTransition() is true, and nextStateName() the target. During a transition, properties
// that both states key are blended by elapsed time over duration; those only one of them keys take that
// state's value (a flag: blended as 0 or 1 and on from 0.5). A state whose clip doesn't loop stops writing
// its properties once it has written its last pose, so code may move them afterwards.
//
// Animation events call the named operation on every behaviour of the animator's object that has it (in
// the object's order; a behaviour being destroyed is skipped); onCreate logs a warning for each event that
// no behaviour of the object can take. Disabling the animator, or deactivating its object, pauses it where
// it is; parameters and states are kept. Keying the animator's own object inactive therefore stops it:
// key a child instead. Layers are independent; where two key the same property, the later layer wins.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Behaviour.h"

class Animation;

enum class AnimatorUpdateMode { Normal, Unscaled };

template <> struct FieldTraits<AnimatorUpdateMode> {
    static constexpr const char* kind = "text";
    static void read(AnimatorUpdateMode& v, const Json& j, FieldReader& r);
    static void write(const AnimatorUpdateMode& v, Json& out);
    static void copy(AnimatorUpdateMode& d, const AnimatorUpdateMode& s, const RefRemap&) { d = s; }
};

class Animator : public Behaviour {
public:
    Animator();
    ~Animator() override;

    AnimatorController controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void describe(Describer& d) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /**
     * Replaces the controller; the animator starts over with its parameters' defaults in the default states
     * at its next advance (the states it was in hear no exit).
     */
    void setController(AnimatorController c);

    // ---- Parameters ----
    // An unknown name, or a parameter of another type, is logged as a warning (once per name) and ignored.
    bool hasParameter(std::string_view name) const;
    bool getBool(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    float getFloat(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    /** Sets a trigger: it stays set until a transition that tests it is taken, or resetTrigger. */
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    // ---- States (layer 0 unless asked; an empty text for a layer that doesn't exist) ----
    int layerCount() const;
    const std::string& currentStateName(int layer = 0) const;
    const std::string& currentStateTag(int layer = 0) const;
    bool isInTransition(int layer = 0) const;
    /** The target of the running transition, or an empty text. */
    const std::string& nextStateName(int layer = 0) const;
    /** Played time of the current state over its clip's length (1 for a state without a clip). */
    float currentStateNormalizedTime(int layer = 0) const;
    AnimatorStateInfo currentStateInfo(int layer = 0) const;

    /** Advances by `seconds`; the Animation service calls it every frame with the right kind of time. */
    void update(float seconds);

private:
    friend class Animation;

    struct LayerRun {
        int state = 0;
        double time = 0.0;
        bool entered = false; // the state's enter hooks ran
        bool fresh = true;    // the state has not advanced yet (its events at 0 are still due)
        bool settled = false; // its last pose is written and won't change
        int next = -1;        // target of the running transition
        double nextTime = 0.0;
        bool nextFresh = true;
        double elapsed =
            0.0; // seconds into the running transition (double: frames of a tiny time scale add up)
        float duration = 0.0f;
    };
    struct Channel {
        std::string path;
        std::string property;
        AnimatedKind kind = AnimatedKind::Float;
        AnimatedBinding binding;
        bool touched = false;
        float values[4] = {0, 0, 0, 0};
    };
    struct StateRun {
        std::vector<int> curveChannels; // channel of each curve of the state's clip
        std::vector<std::unique_ptr<StateBehaviour>> behaviours;
    };

    bool runtimeCurrent() const { return built_.data() != nullptr && built_.data() == controller.data(); }
    void ensureRuntime();
    void build();
    void warnOnce(const std::string& key, const std::string& text) const;
    int parameterIndex(std::string_view name, AnimatorParameterType type) const;
    float parameterValue(int index) const;
    const AnimatorState* stateOf(int layer, bool next) const;
    StateRun& run(int layer, int state) {
        return states_[static_cast<std::size_t>(stateBase_[layer] + state)];
    }
    AnimatorStateInfo infoOf(int layer, int state, double time) const;

    bool live() const { return isActiveAndEnabled(); }
    bool advanceLayer(int layer, float seconds);
    const StateTransition* pickTransition(int layer) const;
    bool conditionsHold(const StateTransition& t) const;
    bool enterState(int layer, int state);
    bool exitState(int layer, int state, double time);
    bool finishTransition(int layer);
    bool play(int layer, int state, double& time, bool& fresh, float seconds);
    bool writePose(int layer);
    void samplePose(int layer, int state, double time, float weight, bool blend);
    void checkEvents();

    AnimatorController built_; // the controller the runtime below was made for (kept alive while it runs)
    std::vector<float> parameters_;
    std::vector<LayerRun> layers_;
    std::vector<int> stateBase_; // index in states_ of each layer's first state
    std::vector<StateRun> states_;
    std::vector<Channel> channels_;
    std::vector<int> touched_;
    std::vector<const AnimationEvent*> due_;
    mutable std::vector<std::string> warned_;
    bool advancing_ = false;
    Animation* service_ = nullptr;
    bool registered_ = false;
    std::size_t slot_ = 0; // index in the Animation service's list
};
