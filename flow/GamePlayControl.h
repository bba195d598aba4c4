// GamePlayControl: runs one level from its first frame to its end. It owns the three process-wide gameplay
// flags through which the level reports success and failure, counts down a timed level, switches the
// gameplay, pause, game-over and level-clear panels, freezes (time scale 1e-7) and mutes the game under the
// last three, pays the level's reward once per page stage, records progress, asks for a full-screen ad at
// pause, game over and level clear, and serves the panel buttons.
//
// Whichever of `levelClear` and `gameOver` it sees first decides the run; a tie (both first seen in the same
// frame) counts as a game over, since a collision failure is reported two seconds after the crash.
#pragma once

#include "flow/GameMenuManager.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

class GamePlayControl : public Behaviour {
public:
    // Process-wide gameplay flags.
    /** The gameplay flags, shared by every behaviour of a level; they live in the engine's slot store. */
    struct Flags {
        bool levelClear = false;
        bool gameOver = false;
        bool animPlaying = false;
    };
    static Flags& flags(Engine& engine);
    static bool& levelClear(Engine& engine) { return flags(engine).levelClear; }
    static bool& gameOver(Engine& engine) { return flags(engine).gameOver; }
    static bool& animPlaying(Engine& engine) { return flags(engine).animPlaying; }

    /** The time scale under the pause, game-over and level-clear panels: the float nearest 1e-7, not 0. */
    static constexpr float frozenTimeScale = 1e-7f;

    Ref<GameMenuManager> menuManager;
    Ref<Menu> gameplayPanel;
    Ref<Menu> pausePanel;
    Ref<Menu> gameOverPanel;
    Ref<Menu> levelClearPanel;
    Ref<Button> controlsButton;
    Sprite arrowT;
    Sprite steerWheelT;
    Sprite tiltT;
    Ref<SceneObject> timerObj;
    Ref<SceneObject> Levelnumber_text;
    Ref<Text> timer;
    float levelTime = 0.0f;
    bool timedLevel = true;
    int controls = 1;
    bool levelIsClear = false;
    bool gameIsOver = false;
    bool animatedMission = false;
    Ref<Text> Level_completed_counts_pause;
    Ref<Text> Level_completed_counts_Gameover;
    Ref<Text> Level_completed_counts_LevelClear;
    Ref<Text> total_counts_text_Pause;
    Ref<Text> total_counts_text_Gameover;
    Ref<Text> total_counts_text_LevelClear;
    Ref<SceneObject> Loading_gameObj;
    int level_int = 0;
    int LevelPrice = 0;
    bool Next_Level_Bool = false;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    /** Losing focus while the level runs (not ended, not paused yet) pauses it, so the player comes back to
     * the pause panel. */
    void onFocusChanged(bool focused) override;
    /** Switches the controls (as ChangeControls does, in its order) until they are `mode` (1 to 3). */
    void useControls(int mode);
    /** On a desktop, Escape (a controller's Start) pauses a running level and, on the pause panel, resumes.
     */
    void desktopEscape();

    // Panel buttons.
    void Pause();
    void Resume();
    void NextButton();
    void Restart();
    void MainMenu();
    void ChangeControls();
    void Share_twitter();
    void Share_Facebook();
    void Rate_Us();

    /** "02:05" for 125.5 seconds: whole minutes and the whole seconds left over, each two digits at least. */
    static std::string timerText(float seconds);

private:
    void GameOver();
    void LevelClear();
    Routine levelClearRoutine();
    void applySoundSetting();
    void setVolume(float volume);
    void setButtonIcon(const Sprite& icon);
    void showAd();
    void load(int sceneIndex);
    int runningSceneIndex();
    static void setText(const Ref<Text>& text, const std::string& value);
};
