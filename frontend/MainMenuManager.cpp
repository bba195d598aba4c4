/*
 * Runs a menu of panels in which the vehicle and the level are 1-based numbers, and the level or a
 * free-roam location becomes a scene name when the player starts. onCreate collects the level
 * entries that onStart then locks and marks, so it has to run first. The freeRoam flag, set by
 * Play and FreeRoam, steers both the panel SelectCar leads to and the scene Start loads. Start
 * leaves the load to a routine that moves the bar every frame.
 */
#include "frontend/MainMenuManager.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "progress/Progress.h"

void MainMenuManager::describe(Describer& d) {
    d.field("mainPanel", mainPanel);
    d.field("carPanel", carPanel);
    d.field("levelsPanel", levelsPanel);
    d.field("freeRoamPanel", freeRoamPanel);
    d.field("loadingPanel", loadingPanel);
    d.field("menuManager", menuManager);
    d.field("cars", cars);
    d.field("loadingBar", loadingBar);
    d.field("levels", levels);
    d.field("selectButton", selectButton);
    d.field("lockImage", lockImage);
    d.field("lockInfo", lockInfo);
    d.field("clickSFX", clickSFX);
    d.field("developerPageAddress", developerPageAddress);
    d.field("detailsPageAddress", detailsPageAddress);
    d.field("currentCar", currentCar);
    d.field("currentLevel", currentLevel);
    d.field("freeRoam", freeRoam);
    d.operation("Play", &MainMenuManager::Play);
    d.operation("FreeRoam", &MainMenuManager::FreeRoam);
    d.operation("ChangeCar", &MainMenuManager::ChangeCar);
    d.operation("SelectCar", &MainMenuManager::SelectCar);
    d.operation("FreeRoamPanel", &MainMenuManager::FreeRoamPanel);
    d.operation("LevelsPanel", &MainMenuManager::LevelsPanel);
    d.operation("Back", &MainMenuManager::Back);
    d.operation("ChangeLevel", &MainMenuManager::ChangeLevel);
    d.operation("Start", &MainMenuManager::Start);
    d.operation("MoreApps", &MainMenuManager::MoreApps);
    d.operation("RateUs", &MainMenuManager::RateUs);
}

// Supplies text only: ChangeCar decides the lock from the stored unlockedCars number, so a change
// to the unlock rules has to be repeated in these strings.
std::string MainMenuManager::lockHint(int vehicle) {
    switch (vehicle) {
    case 2:
        return "COMPLETE LEVEL 1 TO UNLOCK THIS VEHICLE";
    case 3:
        return "COMPLETE LEVEL 3 TO UNLOCK THIS VEHICLE";
    case 4:
        return "COMPLETE LEVEL 7 TO UNLOCK THIS VEHICLE";
    case 5:
        return "COMPLETE LEVEL 10 TO UNLOCK THIS VEHICLE";
    default:
        return {};
    }
}

void MainMenuManager::onCreate() {
    Progress(store()).writeBrowserDefaults();
    // Cleared first so that a repeated call would not list the children twice. Level n is entry n
    // - 1 in child order, so reordering the children renumbers the levels.
    levelObj.clear();
    if (levels)
        for (SceneObject* entry : levels->children())
            levelObj.push_back(Ref<SceneObject>(entry));
    myAudio = object().get<AudioSource>();
}

void MainMenuManager::click() {
    if (myAudio && clickSFX) myAudio->playOneShot(clickSFX);
}

void MainMenuManager::changeMenu(const Ref<Menu>& panel) {
    // An unset manager or panel makes this a no-op, so the callers carry on with their other
    // steps.
    if (menuManager && panel) menuManager->ChangeMenu(*panel);
}

void MainMenuManager::setMarker(int level, bool on) {
    // Rejects numbers outside the list, so that level - 1 below is a valid index.
    if (level < 1 || level > static_cast<int>(levelObj.size())) return;
    if (const Ref<SceneObject>& entry = levelObj[static_cast<std::size_t>(level - 1)])
        if (Image* marker = entry->get<Image>()) marker->setEnabled(on);
}

int MainMenuManager::clampLevel(int level, const char* what) const {
    const int count = static_cast<int>(levelObj.size());
    // std::clamp needs its upper bound to be no less than its lower, hence the max for an empty
    // list. With 12 levels, 15 becomes 12 and 0 becomes 1.
    const int clamped = std::clamp(level, 1, std::max(count, 1));
    if (clamped != level)
        logWarning(fmt::format("{}: {} {} is not one of the {} levels; level {} is taken", object().path(),
                               what, level, count, clamped));
    return clamped;
}

void MainMenuManager::onStart() {
    freeRoam = false;
    engine().service<Audio>().setListenerVolume(1.0f);
    time().setTimeScale(1.0f);

    for (const Ref<SceneObject>& car : cars)
        if (car) car->setActive(false);
    // Browsing starts again at vehicle 1 on each start of this menu, and the store is set to
    // match, replacing an earlier choice.
    currentCar = 1;
    store().setInt(ProgressKeys::car, 1);
    if (cars.empty())
        logWarning(object().path() + ": no vehicles to browse");
    else if (cars[0])
        cars[0]->setActive(true);

    if (levelObj.empty()) {
        logWarning(object().path() + ": no levels to choose from");
        return;
    }
    // The highest unlocked level is also the preselected one: a stored 4 disables the buttons of
    // entries 5 and up and puts the marker on level 4.
    currentLevel = clampLevel(store().getInt(ProgressKeys::unlockedLevels), "stored UnlockedLevels");
    for (std::size_t i = 0; i < levelObj.size(); ++i) {
        if (!levelObj[i]) continue;
        if (Image* marker = levelObj[i]->get<Image>()) marker->setEnabled(false);
        if (static_cast<int>(i) + 1 > currentLevel)
            if (Button* b = levelObj[i]->getInChildren<Button>(true)) b->interactable = false;
    }
    // Comes after the loop, which switches every marker off.
    setMarker(currentLevel, true);
}

void MainMenuManager::Play() {
    click();
    freeRoam = false;
    changeMenu(levelsPanel);
}

void MainMenuManager::FreeRoam() {
    click();
    freeRoam = true;
    changeMenu(carPanel);
}

void MainMenuManager::ChangeCar(int change) {
    if (cars.empty()) {
        logWarning(object().path() + ": no vehicles to browse");
        return;
    }
    click();
    const int count = static_cast<int>(cars.size());
    // The old model is hidden before currentCar changes, since its index comes from it. The range
    // test is needed because currentCar is a public field that can hold any number.
    if (currentCar >= 1 && currentCar <= count && cars[static_cast<std::size_t>(currentCar - 1)])
        cars[static_cast<std::size_t>(currentCar - 1)]->setActive(false);
    // Any step past the last vehicle lands on the first, and any step before the first on the last.
    const long long next = static_cast<long long>(currentCar) + change;
    // With 5 vehicles, +1 from 5 gives 6 and lands on 1, while -1 from 1 gives 0 and lands on 5.
    // The sum is a long long so that a very large change cannot overflow an int.
    if (next > count)
        currentCar = 1;
    else if (next <= 0)
        currentCar = count;
    else
        currentCar = static_cast<int>(next);

    const std::string hint = lockHint(currentCar);
    if (!hint.empty() && lockInfo) lockInfo->text = hint;
    // The stored value is the highest open number, not a list: 3 opens vehicles 1 to 3 and locks
    // those above.
    const bool locked = store().getInt(ProgressKeys::unlockedCars) < currentCar;
    if (selectButton) selectButton->interactable = !locked;
    if (lockImage) lockImage->setActive(locked);
    if (const Ref<SceneObject>& car = cars[static_cast<std::size_t>(currentCar - 1)]) car->setActive(true);
    store().setInt(ProgressKeys::car, currentCar);
}

void MainMenuManager::SelectCar() {
    click();
    if (freeRoam)
        FreeRoamPanel();
    else
        LevelsPanel();
}

void MainMenuManager::FreeRoamPanel() {
    changeMenu(freeRoamPanel);
}

void MainMenuManager::LevelsPanel() {
    changeMenu(levelsPanel);
}

// The argument is ignored; the main panel opens for either value.
void MainMenuManager::Back(bool) {
    click();
    changeMenu(mainPanel);
}

void MainMenuManager::ChangeLevel(int num) {
    if (levelObj.empty()) {
        logWarning(object().path() + ": no levels to choose from");
        return;
    }
    click();
    // The old marker goes off while currentLevel still names it. The new number is held to the
    // list only; the unlock limit rests on the buttons that onStart disabled.
    setMarker(currentLevel, false);
    currentLevel = clampLevel(num, "level");
    setMarker(currentLevel, true);
}

std::string MainMenuManager::sceneFor(int location) const {
    // The location counts only in free roam, where any number but 1 and 2 gives Valley. Otherwise
    // a currentLevel of 4 gives "Level4".
    if (!freeRoam) return "Level" + std::to_string(currentLevel);
    if (location == 1) return "Desert";
    if (location == 2) return "Mountains";
    return "Valley";
}

void MainMenuManager::Start(int location) {
    click();
    // Read before the loading panel opens, or a failed load would bring back the loading panel
    // itself.
    const Ref<Menu> from = menuManager ? menuManager->currentMenu : Ref<Menu>();
    changeMenu(loadingPanel);
    const std::string scene = sceneFor(location);
    operation = engine().service<SceneManager>().loadAsync(scene);
    startRoutine(followLoad(scene, from));
}

// Both arguments are taken by value because the routine goes on after Start has returned, when
// references to Start's locals would dangle.
Routine MainMenuManager::followLoad(std::string scene, Ref<Menu> from) {
    // The local copy ties this routine to its own load: a later Start overwrites operation, and
    // this loop then ends when its load reports being superseded.
    const std::shared_ptr<AsyncLoad> load = operation;
    while (!load->isDone() && !load->superseded()) {
        if (load->failed()) {
            logWarning(fmt::format("scene {} did not load: {}", scene, load->error()));
            changeMenu(from);
            co_return;
        }
        // Dividing by 0.9 fills the bar at a progress of 0.9; a progress of 0.45 gives a scale of
        // 0.5.
        if (loadingBar) loadingBar->transform().setLocalScale({load->progress() / 0.9f, 1.0f, 1.0f});
        // Gives control back until the next frame; without it the loop would hold up the game
        // while the load is pending.
        co_await nextFrame();
    }
}

void MainMenuManager::MoreApps() {
    engine().service<Device>().openUrl(developerPageAddress);
}

void MainMenuManager::RateUs() {
    engine().service<Device>().openUrl(detailsPageAddress);
}
