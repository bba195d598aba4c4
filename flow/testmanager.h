// testmanager: a developer aid in the levels. The key C clears the level at once with a simplified reward
// and shows the Next and garage buttons; Next and Menu load scenes at once, without a loading overlay. The
// key answers only while the developer controls are on (DeveloperControls).
#pragma once

#include "platform/core/SceneObject.h"

class testmanager : public Behaviour {
public:
    Ref<SceneObject> Next_btn;
    Ref<SceneObject> Garage_btn;
    bool once_level_Clear = false;
    Ref<SceneObject> Gameplay_menu;
    Ref<SceneObject> Level_Clear_menu;
    int level_int = 0;
    int LevelPrice = 0;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

    void Change_menu(int i);
    void Level_clear();
    void Next();
    void Menu();
};
