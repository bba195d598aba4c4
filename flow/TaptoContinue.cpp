/*
 * Starts the load first and then opens the panel, holding the load in an engine slot so that it
 * does not depend on the life of this behaviour.
 */
#include "flow/TaptoContinue.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

std::shared_ptr<AsyncLoad>& TaptoContinue::async1(Engine& engine) {
    return engine.slots.get<std::shared_ptr<AsyncLoad>, TaptoContinue>();
}

void TaptoContinue::describe(Describer& d) {
    d.field("LoadingScreen", LoadingScreen);
    d.operation("LoadMenu", &TaptoContinue::LoadMenu);
}

void TaptoContinue::LoadMenu() {
    async1(engine()) = engine().service<SceneManager>().loadAsync(1);
    if (LoadingScreen) LoadingScreen->setIsOpen(true);
}
