// MainMenuManager: the vehicle browser, a plainer main menu on a screen of panels. The player steps through
// a row of vehicle display models (a locked one shows the lock overlay and cannot be selected, though its
// number is still stored under "Car"), picks a level from the level list or one of the three free-roam
// locations, and watches the loading bar while that scene loads by name.
//
// A stored "UnlockedLevels" or a level number outside the level list is clamped to it, with a warning; an
// empty vehicle or level list warns and the browsing operations do nothing. A scene that fails to load
// brings back the panel the load started from, with a warning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "flow/GameMenuManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

class MainMenuManager : public Behaviour {
public:
    Ref<Menu> mainPanel;
    Ref<Menu> carPanel;
    Ref<Menu> levelsPanel;
    Ref<Menu> freeRoamPanel;
    Ref<Menu> loadingPanel;
    Ref<GameMenuManager> menuManager;
    /** The vehicle display models; vehicle number n (1-based) is entry n - 1. */
    std::vector<Ref<SceneObject>> cars;
    /** Its horizontal scale shows the load's progress. */
    Ref<RectTransform> loadingBar;
    /** Parent of the level entries (each an image, its selection marker, with a button on or below it). */
    Ref<SceneObject> levels;
    Ref<Button> selectButton;
    Ref<SceneObject> lockImage;
    Ref<Text> lockInfo;
    AudioClipHandle clickSFX;
    /** The store's page of the game's maker, and the game's own page (settings of this menu). */
    std::string developerPageAddress = "https://play.google.com/store/apps/dev?id=7310254869130462587&hl=en";
    std::string detailsPageAddress =
        "https://play.google.com/store/apps/details?id=com.shoreline.beachdriving";

    std::vector<Ref<SceneObject>> levelObj;
    int currentCar = 1;
    int currentLevel = 1;
    bool freeRoam = false;
    Ref<AudioSource> myAudio;
    std::shared_ptr<AsyncLoad> operation;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;

    void Play();
    void FreeRoam();
    void ChangeCar(int change);
    void SelectCar();
    void FreeRoamPanel();
    void LevelsPanel();
    void Back(bool main);
    void ChangeLevel(int num);
    void Start(int location);
    void MoreApps();
    void RateUs();

    /** The scene that Start(location) loads: a free-roam location, or "Level" followed by the level. */
    std::string sceneFor(int location) const;
    /** Unlock hints of the vehicles that have one; an empty text leaves the hint as it was. */
    static std::string lockHint(int vehicle);

private:
    void click();
    void changeMenu(const Ref<Menu>& panel);
    void setMarker(int level, bool on);
    int clampLevel(int level, const char* what) const;
    Routine followLoad(std::string scene, Ref<Menu> from);
};
