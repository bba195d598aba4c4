/*
 * Gives the registry each front-end behaviour under a name spelled like its class. The name is a
 * separate string, so renaming a class does not change it, and a new behaviour here needs its own
 * line.
 */
#include "frontend/register.h"

#include "frontend/LevelStars.h"
#include "frontend/MainMenuManager.h"
#include "frontend/MainMenuScript.h"
#include "frontend/MenuManagerNew.h"
#include "frontend/ScrollSnapRect.h"
#include "frontend/ScrollSnapRecttanks.h"
#include "frontend/level_specific_page.h"
#include "frontend/models_properties.h"

void registerFrontend(Registry& r) {
    r.add<ScrollSnapRect>("ScrollSnapRect");
    r.add<ScrollSnapRecttanks>("ScrollSnapRecttanks");
    r.add<models_properties>("models_properties");
    r.add<MenuManagerNew>("MenuManagerNew");
    r.add<level_specific_page>("level_specific_page");
    r.add<LevelStars>("LevelStars");
    r.add<MainMenuManager>("MainMenuManager");
    r.add<MainMenuScript>("MainMenuScript");
}
