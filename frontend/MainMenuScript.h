// MainMenuScript: the plain mission menu: a main panel, a play panel and level buttons that load the scene
// "Level" followed by the mission's number. It opens on the play panel when "PlayPanel" reads 1. A mission
// scene that fails to load brings back the panel the load started from, with a warning.
#pragma once

#include <memory>
#include <string>

#include "flow/GameMenuManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/ui/Text.h"

class MainMenuScript : public Behaviour {
public:
    Ref<AudioSource> myAudio;
    Ref<GameMenuManager> menuManager;
    Ref<Menu> mainPanel;
    Ref<Menu> playPanel;
    Ref<Menu> loadingPanel;
    AudioClipHandle click;
    /** Shows the mission number while its scene loads. */
    Ref<Text> levelT;
    int levelNum = 1;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;

    void Play();
    void Back(const std::string& panel);
    void LevelSelect(int num);
    void StartGame();
    void Quit();

private:
    void playClick();
    void changeMenu(const Ref<Menu>& panel);
    void startMission(int num);
    Routine followLoad(std::shared_ptr<AsyncLoad> load, std::string scene, Ref<Menu> from);
};
