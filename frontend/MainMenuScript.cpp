/*
 * Turns the presses of the mission menu's buttons into panel changes and scene loads. Level
 * buttons and the start button both end in startMission, which shows the loading panel and leaves
 * the load to a routine that polls it once a frame. The switcher, the label and the click sound
 * are checked before use, so a mission still loads when one of them is not set.
 */
#include "frontend/MainMenuScript.h"

#include <fmt/format.h>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "progress/Progress.h"

void MainMenuScript::describe(Describer& d) {
    d.field("menuManager", menuManager);
    d.field("mainPanel", mainPanel);
    d.field("playPanel", playPanel);
    d.field("loadingPanel", loadingPanel);
    d.field("click", click);
    d.field("levelT", levelT);
    d.field("levelNum", levelNum);
    d.operation("Play", &MainMenuScript::Play);
    d.operation("Back", &MainMenuScript::Back);
    d.operation("LevelSelect", &MainMenuScript::LevelSelect);
    d.operation("StartGame", &MainMenuScript::StartGame);
    d.operation("Quit", &MainMenuScript::Quit);
}

void MainMenuScript::onCreate() {
    myAudio = object().get<AudioSource>();
    // Runs before the switcher's first frame, so it decides the panel the menu opens on.
    if (menuManager)
        menuManager->defaultMenu = store().getInt(ProgressKeys::playPanel) == 1 ? playPanel : mainPanel;
}

void MainMenuScript::onStart() {
    time().setTimeScale(1.0f);
    engine().service<Audio>().setListenerVolume(1.0f);
    levelNum = 1;
}

void MainMenuScript::playClick() {
    if (myAudio && click) myAudio->playOneShot(click);
}

void MainMenuScript::changeMenu(const Ref<Menu>& panel) {
    if (menuManager && panel) menuManager->ChangeMenu(*panel);
}

void MainMenuScript::Play() {
    playClick();
    changeMenu(playPanel);
}

// "Play" leads to the play panel; any other name falls back to the main panel.
void MainMenuScript::Back(const std::string& panel) {
    playClick();
    changeMenu(panel == "Play" ? playPanel : mainPanel);
}

void MainMenuScript::LevelSelect(int num) {
    levelNum = num;
    if (levelT) levelT->text = "MISSION " + std::to_string(num);
    startMission(num);
}

// Loads the mission LevelSelect stored last; onStart resets that number to 1.
void MainMenuScript::StartGame() {
    startMission(levelNum);
}

void MainMenuScript::startMission(int num) {
    playClick();
    // Read before the loading panel is asked for, so that followLoad knows which panel to return
    // to.
    const Ref<Menu> from = menuManager ? menuManager->currentMenu : Ref<Menu>();
    changeMenu(loadingPanel);
    const std::string scene = "Level" + std::to_string(num);
    startRoutine(followLoad(engine().service<SceneManager>().loadAsync(scene), scene, from));
}

Routine MainMenuScript::followLoad(std::shared_ptr<AsyncLoad> load, std::string scene, Ref<Menu> from) {
    // A finished or superseded load ends the routine without touching the panels.
    while (!load->isDone() && !load->superseded()) {
        if (load->failed()) {
            logWarning(fmt::format("scene {} did not load: {}", scene, load->error()));
            changeMenu(from);
            co_return;
        }
        co_await nextFrame();
    }
}

void MainMenuScript::Quit() {
    engine().service<Device>().quit();
}
