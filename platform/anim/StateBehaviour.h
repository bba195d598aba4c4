// StateBehaviour: a piece of game logic attached to one state of an animator's controller.
//
// It is not a component of a scene object: the controller description lists it under a state, and every
// animator that plays the controller makes its own instance (fields copied from the description; reference
// fields keep the targets the description named, also in run-time copies of the animator's object). The
// animator calls it when its state is entered, on every advance while the state plays, and when the state
// is left; a transition enters its target state when it starts and leaves its source state when it ends.
// Game code registers its state behaviours by name, beside its components:
//
//     class FlashOnEnter : public StateBehaviour {
//     public:
//         float seconds = 0.5f;
//         void describe(Describer& d) override { d.field("seconds", seconds); }
//         void onStateEnter(Animator& animator, const AnimatorStateInfo& state) override {
//             animator.logInfo("entered " + std::string(state.name));
//         }
//     };
//     animationTypes(registry).addStateBehaviour<FlashOnEnter>("FlashOnEnter");
//
// and a state of a controller names it: {"name": "Open", "behaviours": [{"type": "FlashOnEnter",
// "fields": {"seconds": 1}}]}.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Animator;
class Describer;

/** What a state behaviour hears about the state it sits on. */
struct AnimatorStateInfo {
    std::string_view name;
    std::string_view tag;
    int layer = 0;
    /** Clip time over clip length; it goes on growing past 1 (a looping clip counts its passes). */
    float normalizedTime = 0.0f;
    /** Clip length in seconds (0 for a state without a clip). */
    float length = 0.0f;
    bool loop = false;
};

class StateBehaviour {
public:
    StateBehaviour() = default;
    virtual ~StateBehaviour() = default;
    StateBehaviour(const StateBehaviour&) = delete;
    StateBehaviour& operator=(const StateBehaviour&) = delete;

    /** Fields by name, read from the controller description (see Describer.h). */
    virtual void describe(Describer&) {}

    virtual void onStateEnter(Animator&, const AnimatorStateInfo&) {}
    /** Every advance of the animator while the state plays (also during a transition into or out of it). */
    virtual void onStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void onStateExit(Animator&, const AnimatorStateInfo&) {}
};

/** A registered state behaviour type: its name and a factory. */
struct StateBehaviourType {
    std::string name;
    std::unique_ptr<StateBehaviour> (*create)();
};
