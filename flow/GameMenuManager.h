// GameMenuManager: the panel switcher of a screen. It shows its default panel before its first frame and, on
// every change, hides the panel it showed last and shows the new one.
#pragma once

#include "flow/Menu.h"

class GameMenuManager : public Behaviour {
public:
    Ref<Menu> defaultMenu;
    Ref<Menu> currentMenu;

    void describe(Describer& d) override;
    void onStart() override;

    void ChangeMenu(Menu& menu);
    void DisableGamePlayMenu();
    void EnableGamePlayMenu();
};
