/*
 * Keeps the player's coins, cleared levels, sound setting and owned models as integers in the
 * settings store. Nothing is cached: every question reads the store again and every change goes
 * straight to it. Rules that read before they write, such as the level reward and the purchase,
 * build on the simple getters and setters here.
 */
#include "progress/Progress.h"

#include <algorithm>

#include <limits>

#include "platform/core/StoredSettings.h"

std::string ProgressKeys::bestTimeKey(int sceneIndex) {
    return "Best.time." + std::to_string(sceneIndex);
}

std::string ProgressKeys::bestStarsKey(int sceneIndex) {
    return "Best.stars." + std::to_string(sceneIndex);
}

// Pages count from 0 but their keys from 1: page 0 is stored under "stage1".
std::string ProgressKeys::stageKey(int page) {
    return "stage" + std::to_string(page + 1);
}

int tiltSensitivityPercent(const StoredSettings& store) {
    return std::clamp(store.getInt(ProgressKeys::tiltSensitivity, ProgressKeys::tiltSensitivityDefault),
                      ProgressKeys::tiltSensitivityMin, ProgressKeys::tiltSensitivityMax);
}

int32_t addCoins(int32_t balance, int64_t amount) {
    // Summed in 64 bits so that passing the 32-bit limit is seen before narrowing: 2147483000 +
    // 1000 gives 2147483647.
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int Progress::coins() const {
    return store_.getInt(ProgressKeys::money);
}

void Progress::addCoins(int64_t amount) {
    // The leading :: picks the free function; without it the name would find this member.
    store_.setInt(ProgressKeys::money, ::addCoins(coins(), amount));
}

int Progress::levelsCompleted() const {
    return store_.getInt(ProgressKeys::levelsCompleted);
}

std::string Progress::levelsCompletedText() const {
    return std::to_string(levelsCompleted()) + "/" + std::to_string(levelCount);
}

int Progress::selectedPage() const {
    return store_.getInt(ProgressKeys::levelSelected);
}

int Progress::stage(int page) const {
    return store_.getInt(ProgressKeys::stageKey(page));
}

bool Progress::raiseStage(int page, int levelInt) {
    if (!isPage(page) || stage(page) >= levelInt) return false;
    store_.setInt(ProgressKeys::stageKey(page), levelInt);
    return true;
}

bool Progress::payLevelReward(int page, int levelInt, int reward) {
    // Tests the stage before paying, since raising it is what blocks a second payment. With the
    // stage at 3, clearing level 2 or 3 again pays nothing.
    if (!isPage(page) || stage(page) >= levelInt) return false;
    addCoins(reward);
    raiseStage(page, levelInt);
    return true;
}

// Keeps the highest scene index, not a number of clears: scene 7 after scene 3 stores 7.
void Progress::noteLevelCompleted(int sceneIndex) {
    if (levelsCompleted() < sceneIndex) store_.setInt(ProgressKeys::levelsCompleted, sceneIndex);
}

bool Progress::soundOn() const {
    return store_.getInt(ProgressKeys::musicBool) == 1;
}

void Progress::setSoundOn(bool on) {
    store_.setInt(ProgressKeys::musicBool, on ? 1 : 0);
}

void Progress::selectPage(int page) {
    store_.setInt(ProgressKeys::levelSelected, page);
}

int Progress::ownership(const std::string& modelName) const {
    return store_.getInt(ProgressKeys::ownershipKey(modelName));
}

void Progress::setOwned(const std::string& modelName) {
    store_.setInt(ProgressKeys::ownershipKey(modelName), 1);
}

Progress::Purchase Progress::buyModel(const std::string& modelName, int price) {
    // Ownership comes first, so an owned model reports AlreadyOwned even when the coins would not
    // suffice.
    if (owns(modelName)) return Purchase::AlreadyOwned;
    if (coins() < price) return Purchase::NotEnoughCoins;
    setOwned(modelName);
    addCoins(-static_cast<int64_t>(price));
    return Purchase::Bought;
}

void Progress::writeHubDefaults() {
    // Guarded by "done" so that a player who turned the sound off does not find it on again at the
    // next start.
    if (store_.getInt(ProgressKeys::done) == 0) {
        store_.setInt(ProgressKeys::musicBool, 1);
        store_.setInt(ProgressKeys::done, 1);
    }
    setOwned(ProgressKeys::startingModel);
}

void Progress::writeBrowserDefaults() {
    if (store_.getInt(ProgressKeys::unlockedLevels) == 0) store_.setInt(ProgressKeys::unlockedLevels, 1);
    if (store_.getInt(ProgressKeys::unlockedCars) == 0) store_.setInt(ProgressKeys::unlockedCars, 1);
}
