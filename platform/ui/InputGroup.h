// InputGroup: switches input for a whole subtree of widgets, and fades it.
//
// Groups nest: a widget takes input only if every enabled group on it and its ancestors is interactable,
// pointer hits stop on it only if every such group blocks them, and the alphas multiply, up to and including
// the first group that ignores its parent groups. Under a group that does not block, the pointer passes
// through to whatever lies behind; under a blocking group that is not interactable, the pointer stops but
// nothing there takes the press (buttons, scroll views and behaviours hear nothing).
//
//     auto* group = panel.get<InputGroup>();
//     group->interactable = false;       // the panel's buttons stop working
//     group->blocksRaycasts = false;     // and taps go through to what lies behind the panel
//     bool live = InputGroup::stateFor(button.object()).interactable;
#pragma once

#include "platform/core/Behaviour.h"

class InputGroup : public Behaviour {
public:
    bool interactable = true;
    bool blocksRaycasts = true;
    float alpha = 1.0f;
    bool ignoreParentGroups = false;

    void describe(Describer& d) override;
    void onCreate() override;

    struct State {
        bool interactable = true;
        bool blocksRaycasts = true;
        float alpha = 1.0f;
    };
    /** The combined effect of the enabled groups on `object` and its ancestors. */
    static State stateFor(const SceneObject& object);
    /** Folds the enabled groups on `object` itself into `state`; false when they ignore their parents. */
    static bool combineOwn(const SceneObject& object, State& state);
};
