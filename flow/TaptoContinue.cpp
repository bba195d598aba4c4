#include "flow/TaptoContinue.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneManager.h"

std::shared_ptr<AsyncLoad> TaptoContinue::async1;

void TaptoContinue::describe(Describer& d) {
    d.field("LoadingScreen", LoadingScreen);
    d.operation("LoadMenu", &TaptoContinue::LoadMenu);
}

void TaptoContinue::LoadMenu() {
    async1 = engine().service<SceneManager>().loadAsync(1);
    if (LoadingScreen) LoadingScreen->setIsOpen(true);
}
