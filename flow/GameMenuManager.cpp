/*
 * Switches panels by hiding the current one and then showing the next. The two GamePlayMenu
 * methods act on the default panel alone and leave currentMenu as it is.
 */
#include "flow/GameMenuManager.h"

void GameMenuManager::describe(Describer& d) {
    d.field("defaultMenu", defaultMenu);
    d.field("currentMenu", currentMenu);
    d.operation("ChangeMenu", &GameMenuManager::ChangeMenu);
    d.operation("DisableGamePlayMenu", &GameMenuManager::DisableGamePlayMenu);
    d.operation("EnableGamePlayMenu", &GameMenuManager::EnableGamePlayMenu);
}

void GameMenuManager::onStart() {
    if (defaultMenu) ChangeMenu(*defaultMenu);
}

// Hiding comes first, so choosing the panel that is already current still ends with it enabled.
void GameMenuManager::ChangeMenu(Menu& menu) {
    // A current panel whose object was destroyed reads absent and is skipped.
    if (currentMenu) currentMenu->Disable();
    currentMenu = menu;
    menu.Enable();
}

void GameMenuManager::DisableGamePlayMenu() {
    if (defaultMenu) defaultMenu->Disable();
}

void GameMenuManager::EnableGamePlayMenu() {
    if (defaultMenu) defaultMenu->Enable();
}
