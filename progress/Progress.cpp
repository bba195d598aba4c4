#include "progress/Progress.h"

#include <limits>

#include "platform/store/StoredSettings.h"

std::string ProgressKeys::stageKey(int page) {
    return "stage" + std::to_string(page + 1);
}

int32_t addCoins(int32_t balance, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

int Progress::coins() const {
    return store_.getInt(ProgressKeys::money);
}

void Progress::addCoins(int64_t amount) {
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

bool Progress::payLevelReward(int page, int levelInt, int reward) {
    if (!isPage(page) || stage(page) >= levelInt) return false;
    addCoins(reward);
    store_.setInt(ProgressKeys::stageKey(page), levelInt);
    return true;
}

void Progress::noteLevelCompleted(int sceneIndex) {
    if (levelsCompleted() < sceneIndex) store_.setInt(ProgressKeys::levelsCompleted, sceneIndex);
}

bool Progress::soundOn() const {
    return store_.getInt(ProgressKeys::musicBool) == 1;
}
