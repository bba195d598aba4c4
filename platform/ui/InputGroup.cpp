/*
 * Works out whether a widget takes input, whether it blocks the pointer and how opaque it is, by
 * walking from its object up through the parents. The enabled groups met on the way are folded
 * into one State that starts neutral, and the walk ends at the root or after the first object with
 * a group that ignores its parents.
 */
#include "platform/ui/InputGroup.h"

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

void InputGroup::describe(Describer& d) {
    d.field("interactable", interactable);
    d.field("blocksRaycasts", blocksRaycasts);
    d.field("alpha", alpha);
    d.field("ignoreParentGroups", ignoreParentGroups);
}

void InputGroup::onCreate() {
    engine().service<Ui>().noteWidgetType(typeInfo(), Ui::WidgetRole::group);
}

bool InputGroup::combineOwn(const SceneObject& object, State& state) {
    bool goOn = true;
    for (const auto& b : object.behaviours()) {
        const auto* g = dynamic_cast<const InputGroup*>(b.get());
        if (!g || !g->enabled() || g->isDestroying()) continue;
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        state.alpha *= g->alpha;
        // Only noted, with no early return: other groups on the same object still count.
        if (g->ignoreParentGroups) goOn = false;
    }
    return goOn;
}

InputGroup::State InputGroup::stateFor(const SceneObject& object) {
    State state;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (!combineOwn(*o, state)) break;
    return state;
}
