/*
 * Publishes the vehicle scroller in its slot on creation and repaints one page per refresh. Page k
 * is told to the hub only when it is the current one, but its picture is tinted either way, so a
 * page being left turns white again.
 */
#include "frontend/ScrollSnapRect.h"

#include <string>

#include "frontend/MenuManagerNew.h"
#include "platform/core/Engine.h"

Ref<ScrollSnapRect>& ScrollSnapRect::instance_of_MainScreen_Selection(Engine& engine) {
    return engine.slots.get<Ref<ScrollSnapRect>>();
}

void ScrollSnapRect::onCreate() {
    instance_of_MainScreen_Selection(engine()) = this;
}

void ScrollSnapRect::refreshPage(int k) {
    if (k == _currentPage)
        if (MenuManagerNew* hub = MenuManagerNew::instance(engine()).get())
            hub->send_values_to_modelSelection(k);
    SceneObject* page = _container ? _container->object().child(static_cast<std::size_t>(k)) : nullptr;
    if (Image* image = page ? page->get<Image>() : nullptr)
        image->color = k == _currentPage ? currentTint : otherTint;
}

void ScrollSnapRect::indicatorChanging(int previous) {
    logInfo(std::to_string(previous));
}
