/*
 * Runs a level as a small state machine polled once a frame. onStart clears the shared flags, the
 * level raises them during play, and onFrame turns the first outcome into one call of GameOver or
 * LevelClear, with levelIsClear and gameIsOver as the latches that stop a second one. Both endings
 * and Pause mute the sound, switch the panel and freeze time, and Resume undoes all three. Scene
 * changes go through load, which does nothing without the loading overlay object.
 */
#include "flow/GamePlayControl.h"

#include "ads/VidraAdsController.h"
#include "flow/AppLinks.h"
#include "flow/OptionsPanel.h"
#include "flow/loading_script.h"
#include "platform/adservices/AdServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/vehicle/VehicleSettings.h"
#include "progress/Progress.h"

#include <cmath>
#include <fmt/format.h>

GamePlayControl::Flags& GamePlayControl::flags(Engine& engine) {
    return engine.slots.get<Flags>();
}

// The strings are the names by which scene files set fields and buttons call operations, so
// renaming one here breaks the scenes that use it.
void GamePlayControl::describe(Describer& d) {
    d.field("menuManager", menuManager);
    d.field("gameplayPanel", gameplayPanel);
    d.field("pausePanel", pausePanel);
    d.field("gameOverPanel", gameOverPanel);
    d.field("levelClearPanel", levelClearPanel);
    d.field("controlsButton", controlsButton);
    d.field("arrowT", arrowT);
    d.field("steerWheelT", steerWheelT);
    d.field("tiltT", tiltT);
    d.field("timerObj", timerObj);
    d.field("Levelnumber_text", Levelnumber_text);
    d.field("timer", timer);
    d.field("levelTime", levelTime);
    d.field("timedLevel", timedLevel);
    d.field("controls", controls);
    d.field("levelIsClear", levelIsClear);
    d.field("gameIsOver", gameIsOver);
    d.field("animatedMission", animatedMission);
    d.field("Level_completed_counts_pause", Level_completed_counts_pause);
    d.field("Level_completed_counts_Gameover", Level_completed_counts_Gameover);
    d.field("Level_completed_counts_LevelClear", Level_completed_counts_LevelClear);
    d.field("total_counts_text_Pause", total_counts_text_Pause);
    d.field("total_counts_text_Gameover", total_counts_text_Gameover);
    d.field("total_counts_text_LevelClear", total_counts_text_LevelClear);
    d.field("Loading_gameObj", Loading_gameObj);
    d.field("level_int", level_int);
    d.field("LevelPrice", LevelPrice);
    d.field("Next_Level_Bool", Next_Level_Bool);
    d.operation("Pause", &GamePlayControl::Pause);
    d.operation("Resume", &GamePlayControl::Resume);
    d.operation("NextButton", &GamePlayControl::NextButton);
    d.operation("Restart", &GamePlayControl::Restart);
    d.operation("MainMenu", &GamePlayControl::MainMenu);
    d.operation("ChangeControls", &GamePlayControl::ChangeControls);
    d.operation("Share_twitter", &GamePlayControl::Share_twitter);
    d.operation("Share_Facebook", &GamePlayControl::Share_Facebook);
    d.operation("Rate_Us", &GamePlayControl::Rate_Us);
}

std::string GamePlayControl::timerText(float seconds) {
    // Both casts cut the fraction off, so 59.9 gives "00:59" and the last second before a time-out
    // already reads "00:00". onFrame clamps the time to 0 first, so no negative value comes from
    // there.
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(std::fmod(seconds, 60.0f));
    return fmt::format("{:02}:{:02}", minutes, rest);
}

void GamePlayControl::setText(const Ref<Text>& text, const std::string& value) {
    if (text) text->text = value;
}

void GamePlayControl::setVolume(float volume) {
    engine().service<Audio>().setListenerVolume(volume);
}

void GamePlayControl::applySoundSetting() {
    setVolume(Progress(store()).soundVolume());
}

// The icon shows the controls the next press will select, not those in use: mode 1 (buttons) shows
// the steering wheel.
void GamePlayControl::setButtonIcon(const Sprite& icon) {
    if (!controlsButton) return;
    if (Image* image = controlsButton->object().get<Image>()) image->sprite = icon;
}

void GamePlayControl::showAd() {
    // The ad controller is made in the first scene and kept; a level started on its own has none, and then
    // simply shows no ad.
    if (VidraAdsController::instance(engine())) VidraAdsController::instance(engine())->ShowVidraAd("");
}

int GamePlayControl::runningSceneIndex() {
    return engine().service<SceneManager>().activeIndex();
}

void GamePlayControl::load(int sceneIndex) {
    if (!Loading_gameObj) return;
    Loading_gameObj->setActive(true);
    if (loading_script* overlay = Loading_gameObj->get<loading_script>()) overlay->Assigning(sceneIndex);
}

void GamePlayControl::onCreate() {
    // NextButton and MainMenu leave the time scale frozen when they ask for a load, so a level
    // sets it back to normal itself.
    time().setTimeScale(1.0f);
}

void GamePlayControl::onStart() {
    applySoundSetting();
    // The mode, the icon and the two vehicle settings must agree here, because useControls below
    // steps on from this state and changes nothing at all when the stored mode is 1.
    controls = 1;
    Next_Level_Bool = false;
    setButtonIcon(steerWheelT);
    VehicleSettings::of(engine()).tiltSteering = false;
    VehicleSettings::of(engine()).steeringWheel = false;
    levelIsClear = false;
    gameIsOver = false;
    // The flags live in the engine, not in this object, so a leftover from an earlier run would
    // end this one on its first frame.
    levelClear(engine()) = false;
    gameOver(engine()) = false;
    // On a level with animatedMission set, onFrame stays idle until something clears this flag at
    // the end of the opening; on other levels onFrame ignores it.
    animPlaying(engine()) = true;
    if (timerObj) timerObj->setActive(timedLevel);
    if (Levelnumber_text) Levelnumber_text->setActive(!timedLevel);
    // The player's options may start the level on other controls than the buttons.
    useControls(OptionsPanel::storedControls(engine()));
}

void GamePlayControl::useControls(int mode) {
    // Modes cycle 1, 2, 3, 1, so two presses reach any valid mode: from 3 to 2 goes by way of 1.
    // The bound of three ends the loop for a mode outside 1 to 3, which no press can reach.
    for (int step = 0; step < 3 && controls != mode; ++step)
        ChangeControls();
}

void GamePlayControl::onFrame() {
    // Handled before the opening check below, so Escape can pause during the opening too.
    if (engine().service<Device>().desktop() && engine().service<Input>().keyDown(Key::Escape))
        desktopEscape();
    // This return holds back the countdown and also the reaction to both outcome flags while the
    // opening plays.
    if (animatedMission && animPlaying(engine())) return;
    if (timedLevel && !gameOver(engine()) && !levelClear(engine())) {
        levelTime -= time().deltaTime();
        // With 0.01 s left and a frame of 0.016 s the time would become -0.006; it is set to
        // exactly 0 and the time-out is raised as an ordinary game over, handled further down in
        // this same frame.
        if (levelTime <= 0.0f) {
            levelTime = 0.0f;
            gameOver(engine()) = true;
        }
        setText(timer, timerText(levelTime));
    }
    // A flag is reacted to once; the first one seen decides, and a tie counts as a game over.
    if (gameOver(engine()) && !gameIsOver && !levelIsClear) {
        // Latched before the call, so the flag, which stays raised, does not trigger GameOver
        // again on the next frame.
        gameIsOver = true;
        GameOver();
    }
    if (levelClear(engine()) && !gameOver(engine()) && !levelIsClear && !gameIsOver) {
        logInfo("LevelClear");
        // From here on a crash can no longer turn the run into a game over, even during the second
        // that levelClearRoutine waits before the panel appears.
        levelIsClear = true;
        LevelClear();
    }
}

void GamePlayControl::onFocusChanged(bool focused) {
    // The raw flags are tested as well as the latches, because a flag may already be raised while
    // onFrame has not yet reacted to it.
    if (focused || levelIsClear || gameIsOver || levelClear(engine()) || gameOver(engine())) return;
    if (time().timeScale() <= frozenTimeScale) return; // already under a panel
    Pause();
}

void GamePlayControl::desktopEscape() {
    if (levelIsClear || gameIsOver || levelClear(engine()) || gameOver(engine())) return;
    if (engine().service<AdServices>().panel().showing()) return; // the ad has the screen
    if (const OptionsPanel* options = engine().findFirst<OptionsPanel>(); options && options->holdsEscape())
        return; // Escape closes the options first
    if (time().timeScale() > frozenTimeScale) {
        Pause();
        return;
    }
    // Time is frozen here, so some panel is up; only the pause panel may be left by Escape.
    if (menuManager && pausePanel && menuManager->currentMenu.get() == pausePanel.get()) Resume();
}

void GamePlayControl::GameOver() {
    setVolume(0.0f);
    if (menuManager && gameOverPanel) menuManager->ChangeMenu(*gameOverPanel);
    const Progress progress(store());
    setText(total_counts_text_Gameover, std::to_string(progress.coins()));
    setText(Level_completed_counts_Gameover, progress.levelsCompletedText());
    time().setTimeScale(frozenTimeScale);
    showAd();
}

void GamePlayControl::LevelClear() {
    startRoutine(levelClearRoutine());
}

// The time scale is left alone until the last step, so the game is not frozen during the
// one-second wait and the clear can be seen before the panel covers it.
Routine GamePlayControl::levelClearRoutine() {
    co_await seconds(1.0f);
    Progress progress(store());
    setText(total_counts_text_LevelClear, std::to_string(progress.coins()));
    const int page = progress.selectedPage();
    logInfo("level selected is = " + std::to_string(page));
    // Without a valid selected page nothing is paid or recorded and Next_Level_Bool stays false,
    // so NextButton leads to scene 0.
    if (Progress::isPage(page)) {
        if (page == 2) logInfo("stage 3 is = " + std::to_string(progress.stage(2)));
        progress.payLevelReward(page, level_int, LevelPrice);
        // The last level of a page, where level_int equals levelsPerPage, has no next level.
        Next_Level_Bool = level_int < Progress::levelsPerPage;
        if (page == 2) logInfo(std::string("next is = ") + (Next_Level_Bool ? "True" : "False"));
        progress.noteLevelCompleted(runningSceneIndex());
    }
    // Read again after the payment, so the panel shows the total with the reward in it; the
    // completed count below likewise follows noteLevelCompleted.
    setText(total_counts_text_LevelClear, std::to_string(progress.coins()));
    setText(Level_completed_counts_LevelClear, progress.levelsCompletedText());
    setVolume(0.0f);
    if (menuManager && levelClearPanel) menuManager->ChangeMenu(*levelClearPanel);
    showAd();
    time().setTimeScale(frozenTimeScale);
}

// Does not check whether the run has ended; onFocusChanged and desktopEscape make that check
// before they call it.
void GamePlayControl::Pause() {
    setVolume(0.0f);
    if (menuManager && pausePanel) menuManager->ChangeMenu(*pausePanel);
    time().setTimeScale(frozenTimeScale);
    showAd();
    const Progress progress(store());
    // In scene 1 the coin text keeps whatever the scene gave it.
    if (runningSceneIndex() != 1) setText(total_counts_text_Pause, std::to_string(progress.coins()));
    setText(Level_completed_counts_pause, progress.levelsCompletedText());
}

void GamePlayControl::Resume() {
    time().setTimeScale(1.0f);
    // Goes back to the stored sound setting rather than full volume, so a player who switched the
    // sound off stays without it.
    applySoundSetting();
    if (menuManager && gameplayPanel) menuManager->ChangeMenu(*gameplayPanel);
}

void GamePlayControl::NextButton() {
    // In scene 5 this loads scene 6 after a clear that has a next level. Next_Level_Bool is set to
    // true only by levelClearRoutine; otherwise the target is scene 0.
    load(Next_Level_Bool ? runningSceneIndex() + 1 : 0);
}

void GamePlayControl::Restart() {
    load(runningSceneIndex());
    // Ends the freeze at once instead of leaving it to the onCreate of the reloaded level.
    time().setTimeScale(1.0f);
}

void GamePlayControl::MainMenu() {
    load(0);
}

// Moves one step along the cycle of buttons, steering wheel and tilt. Each case writes both
// vehicle settings, so the two are never left on together.
void GamePlayControl::ChangeControls() {
    switch (controls) {
    case 1:
        controls = 2;
        setButtonIcon(tiltT);
        VehicleSettings::of(engine()).tiltSteering = false;
        VehicleSettings::of(engine()).steeringWheel = true;
        break;
    case 2:
        controls = 3;
        setButtonIcon(arrowT);
        VehicleSettings::of(engine()).tiltSteering = true;
        VehicleSettings::of(engine()).steeringWheel = false;
        break;
    case 3:
        controls = 1;
        setButtonIcon(steerWheelT);
        VehicleSettings::of(engine()).tiltSteering = false;
        VehicleSettings::of(engine()).steeringWheel = false;
        break;
    default:
        break;
    }
}

void GamePlayControl::Share_twitter() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().twitterShareAddress());
}

void GamePlayControl::Share_Facebook() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().facebookShareAddress());
}

void GamePlayControl::Rate_Us() {
    engine().service<Device>().openUrl(engine().service<AppLinks>().storePageAddress());
}
