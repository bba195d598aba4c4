/*
 * Resets a level's state at its start and slows the clock to a near stop on a pause. The flags
 * live in the engine's slots and not in this behaviour, so onStart has to clear what an earlier
 * level left; continue_game is not touched. The back key in onFrame and gamepause have the same
 * effect, and in this class only onStart sets the time scale back to 1.
 */
#include "flow/GameManager.h"

#include "flow/EnvironmentDontDestroy.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneLoader.h"

#include <fmt/format.h>

GameManager::Flags& GameManager::flags(Engine& engine) {
    return engine.slots.get<Flags>();
}

void GameManager::describe(Describer& d) {
    d.field("LevelClearedOnce", LevelClearedOnce);
    d.field("GameOverOnce", GameOverOnce);
    d.field("audio", audio);
    d.operation("gamepause", &GameManager::gamepause);
    d.operation("GoToLevelSelectionMenu", &GameManager::GoToLevelSelectionMenu);
    d.operation("Load", &GameManager::Load);
}

void GameManager::onStart() {
    time().setTimeScale(1.0f);
    audio = object().get<AudioSource>();
    flags(engine()).GameOver = false;
    flags(engine()).GamePaused = false;
    for (const char* key : {"Pause", "LevelClear", "GameOver", "RewardVideo", "Load"})
        store().setInt(key, 0);
    LevelClearedOnce = true;
    GameOverOnce = true;
    flags(engine()).PauseOnce = true;
    flags(engine()).LevelCleared = false;
    // The environment is made in the first scene; a level started on its own has none to move.
    if (EnvironmentDontDestroy::instance(engine()))
        EnvironmentDontDestroy::instance(engine())->LevelsPosition();
}

void GameManager::onFrame() {
    logInfo(fmt::format("{}", time().timeScale()));
    // On a desktop Escape opens the pause panel instead (GamePlayControl); this is the phone's back key.
    if (engine().service<Input>().keyDown(Key::Escape) && !engine().service<Device>().desktop()) {
        // Scaled time still creeps on: at this scale a scaled delay of 3 seconds would take 300000
        // real seconds.
        time().setTimeScale(1e-5f);
        flags(engine()).GamePaused = true;
    }
}

void GameManager::gamepause() {
    time().setTimeScale(1e-5f);
    flags(engine()).GamePaused = true;
}

// Also stores LevelSelect as 1, a key that onStart does not reset.
void GameManager::GoToLevelSelectionMenu() {
    engine().service<SceneLoader>().load("MainMenu");
    store().setInt("LevelSelect", 1);
}

// Shows the large activity indicator and loads no scene itself.
void GameManager::Load() {
    Device& device = engine().service<Device>();
    device.setActivityIndicatorStyle(ActivityIndicatorStyle::Large);
    device.startActivityIndicator();
}
