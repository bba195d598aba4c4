/*
 * Scores a finish time in stars and keeps each level's best time, as whole milliseconds, and best
 * stars in the stored settings. A clear is compared with what the store holds, and each of the two
 * values is written only when it improves. Nothing is cached here, so the getters read the store
 * on every call.
 */
#include "progress/BestTimes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

int BestTimes::starsFor(float seconds, float twoStarTime, float threeStarTime) {
    if (seconds <= threeStarTime) return 3;
    if (seconds <= twoStarTime) return 2;
    return 1;
}

const char* BestTimes::formatTime(float seconds, char (&out)[32]) {
    // Rounding to tenths before splitting carries properly: 59.96 gives 600 tenths and "1:00.0",
    // not "0:60.0".
    const long tenths = std::lround(std::clamp(static_cast<double>(seconds), 0.0, 359999.0) * 10.0);
    std::snprintf(out, sizeof out, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
    return out;
}

BestTimes::Clear BestTimes::recordClear(int sceneIndex, float seconds, float twoStarTime,
                                        float threeStarTime) {
    Clear c;
    c.stars = starsFor(seconds, twoStarTime, threeStarTime);
    // At least 1 ms, because a stored 0 or less counts as no time yet; the upper bound keeps the
    // cast within 32 bits.
    const double ms = std::clamp(std::round(static_cast<double>(seconds) * 1000.0), 1.0, 2147483647.0);
    const auto millis = static_cast<std::int32_t>(ms);
    const std::int32_t before = store_.getInt(ProgressKeys::bestTimeKey(sceneIndex));
    // Equalling the old time is not a new best.
    c.newBest = before <= 0 || millis < before;
    if (c.newBest) store_.setInt(ProgressKeys::bestTimeKey(sceneIndex), millis);
    if (c.stars > bestStars(sceneIndex)) store_.setInt(ProgressKeys::bestStarsKey(sceneIndex), c.stars);
    c.best = bestTime(sceneIndex);
    return c;
}

float BestTimes::bestTime(int sceneIndex) const {
    const std::int32_t ms = store_.getInt(ProgressKeys::bestTimeKey(sceneIndex));
    return ms > 0 ? static_cast<float>(ms) / 1000.0f : 0.0f;
}

int BestTimes::bestStars(int sceneIndex) const {
    return std::clamp(store_.getInt(ProgressKeys::bestStarsKey(sceneIndex)), 0, 3);
}
