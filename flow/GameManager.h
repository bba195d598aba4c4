// GameManager: prepares a level when it starts (time scale 1, the level-start keys reset, the shared
// environment moved to the world origin), freezes the game at 1e-5 on the back key, and offers buttons for
// the main menu through the scene loader and for the activity indicator.
#pragma once

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"

class GameManager : public Behaviour {
public:
    /** The game manager's process-wide flags (the engine's slot store). */
    struct Flags {
        bool GameOver = false;
        bool LevelCleared = false;
        bool GamePaused = false;
        bool PauseOnce = false;
        bool continue_game = true;
    };
    static Flags& flags(Engine& engine);

    bool LevelClearedOnce = false;
    bool GameOverOnce = false;
    Ref<AudioSource> audio;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

    void gamepause();
    void GoToLevelSelectionMenu();
    void Load();
};
