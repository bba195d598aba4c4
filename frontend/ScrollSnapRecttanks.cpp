/*
 * Publishes the level scroller in its slot on creation and passes a page change on to the hub
 * first, then to the level page itself. A missing hub, container or page component just skips its
 * own step.
 */
#include "frontend/ScrollSnapRecttanks.h"

#include "frontend/MenuManagerNew.h"
#include "frontend/level_specific_page.h"
#include "platform/core/Engine.h"
#include "platform/ui/Ui.h"

Ref<ScrollSnapRecttanks>& ScrollSnapRecttanks::instance_of_level_Selection(Engine& engine) {
    return engine.slots.get<Ref<ScrollSnapRecttanks>>();
}

void ScrollSnapRecttanks::describe(Describer& d) {
    PageScroller::describe(d);
    d.operation("Get_selectedPage", &ScrollSnapRecttanks::Get_selectedPage);
}

void ScrollSnapRecttanks::onCreate() {
    instance_of_level_Selection(engine()) = this;
}

void ScrollSnapRecttanks::beforeSetUp() {
    logInfo("start");
}

void ScrollSnapRecttanks::afterSetUp() {
    if (nextButton) engine().service<Ui>().sendPointerEnter(*nextButton);
}

void ScrollSnapRecttanks::refreshPage(int k) {
    // The pages carry no tint here, so a page being left needs no repainting and only the current
    // one goes on.
    if (k != _currentPage) return;
    if (MenuManagerNew* hub = MenuManagerNew::instance(engine()).get()) hub->send_values_to_modelSelection(k);
    SceneObject* page = _container ? _container->object().child(static_cast<std::size_t>(k)) : nullptr;
    if (level_specific_page* levels = page ? page->get<level_specific_page>() : nullptr)
        levels->Lock_Value_checking();
}
