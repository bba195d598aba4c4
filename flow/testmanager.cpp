/*
 * Swaps the gameplay panel for the level-clear panel and records the win through Progress, on one
 * path started by the developer key or by the Level_clear operation. The selected page decides how
 * the win is recorded and when the Next button shows.
 */
#include "flow/testmanager.h"

#include "flow/DeveloperControls.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "progress/Progress.h"

void testmanager::describe(Describer& d) {
    d.field("Next_btn", Next_btn);
    d.field("Garage_btn", Garage_btn);
    d.field("once_level_Clear", once_level_Clear);
    d.field("Gameplay_menu", Gameplay_menu);
    d.field("Level_Clear_menu", Level_Clear_menu);
    d.field("level_int", level_int);
    d.field("LevelPrice", LevelPrice);
    d.operation("Change_menu", &testmanager::Change_menu);
    d.operation("Level_clear", &testmanager::Level_clear);
    d.operation("Next", &testmanager::Next);
    d.operation("Menu", &testmanager::Menu);
}

void testmanager::onStart() {
    once_level_Clear = false;
    Change_menu(0);
}

void testmanager::onFrame() {
    if (!DeveloperControls::enabled(engine())) return; // a player's key C is an ordinary key
    // The flag guards the key alone: Level_clear called as an operation neither checks nor sets
    // it.
    if (!once_level_Clear && engine().service<Input>().keyDown(Key::C)) {
        Level_clear();
        once_level_Clear = true;
    }
}

// 0 shows the gameplay panel and any other value the level-clear panel, so one of the two is
// active at a time when both are set.
void testmanager::Change_menu(int i) {
    if (Gameplay_menu) Gameplay_menu->setActive(i == 0);
    if (Level_Clear_menu) Level_Clear_menu->setActive(i != 0);
}

void testmanager::Level_clear() {
    Change_menu(1);
    Progress progress(store());
    const int page = progress.selectedPage();
    // A page other than 0 and 1 only switches the panels: nothing is recorded and the buttons stay
    // as they were.
    if (page == 1) {
        progress.raiseStage(1, level_int);
        if (Garage_btn) Garage_btn->setActive(true);
        // Page 1 goes by the stage read back after the raise, page 0 by this level's own number.
        // With 3 levels a page and level_int 1, a stage of 3 hides Next here, while page 0 would
        // show it.
        if (Next_btn) Next_btn->setActive(progress.stage(1) < Progress::levelsPerPage);
    } else if (page == 0) {
        // The result decides only the log line; the buttons are set either way.
        if (progress.payLevelReward(0, level_int, LevelPrice)) logInfo("over here");
        if (Garage_btn) Garage_btn->setActive(true);
        if (Next_btn) Next_btn->setActive(level_int < Progress::levelsPerPage);
        logInfo(std::to_string(progress.stage(0)));
    }
}

void testmanager::Next() {
    SceneManager& scenes = engine().service<SceneManager>();
    scenes.load(scenes.activeIndex() + 1);
}

void testmanager::Menu() {
    engine().service<SceneManager>().load(0);
}
