/*
 * Sets the time scale to 1 before scheduling the scene change, since a scale left at 0 would keep
 * the scaled delay from ever running out.
 */
#include "flow/movetonext.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

void movetonext::describe(Describer& d) {
    d.operation("plok", &movetonext::plok);
}

void movetonext::onStart() {
    time().setTimeScale(1.0f);
    callLater("plok", 4.0f);
}

void movetonext::plok() {
    SceneManager& scenes = engine().service<SceneManager>();
    scenes.load(scenes.activeIndex() + 1);
}
