#include "flow/loading_script.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"

Ref<loading_script>& loading_script::instance(Engine& engine) {
    return engine.slots.get<Ref<loading_script>>();
}

void loading_script::describe(Describer& d) {
    d.field("Filler", Filler);
    d.operation("Assigning", &loading_script::Assigning);
}

void loading_script::onCreate() {
    instance(engine()) = *this;
}

void loading_script::Assigning(int levelNumber) {
    // A second call replaces the load this overlay shows; the scene loader lets the last request win.
    Async = engine().service<SceneManager>().loadAsync(levelNumber);
}

void loading_script::onFrame() {
    if (!Async || !Filler) return;
    if (Image* image = Filler->get<Image>()) image->fillAmount = Async->progress();
}
