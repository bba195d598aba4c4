// BestTimes: each cleared level's best time and stars, kept in the stored settings.
//
// A clear earns one star; a second when it took no longer than the level's `twoStarTime`, a third when it
// took no longer than its `threeStarTime` (both in the level's data; tools/levelgen sets them from the time
// the playtest's steady autopilot drive takes). The best time is kept to the millisecond; the best stars
// never go down, even when a later, slower clear earns fewer.
//
//     BestTimes best(store());
//     BestTimes::Clear c = best.recordClear(7, 41.3f, 60.0f, 45.0f);   // 2 stars, a new best
//     float t = best.bestTime(7);                                       // 41.3
#pragma once

class StoredSettings;

class BestTimes {
public:
    /** What a clear came to: its stars, the best time after it and whether it set that best. */
    struct Clear {
        int stars = 0;
        float best = 0.0f;
        bool newBest = false;
    };

    explicit BestTimes(StoredSettings& store) : store_(store) {}

    /** Stars for a clear that took `seconds`: 1, 2 within `twoStarTime`, 3 within `threeStarTime`. */
    static int starsFor(float seconds, float twoStarTime, float threeStarTime);
    /** Seconds as the panels show them: "1:05.3" (minutes, seconds to a tenth). */
    static const char* formatTime(float seconds, char (&out)[32]);

    /** Records a clear of level scene `sceneIndex` that took `seconds` of game time. */
    Clear recordClear(int sceneIndex, float seconds, float twoStarTime, float threeStarTime);
    /** The best time in seconds, or 0 when the level was never cleared. */
    float bestTime(int sceneIndex) const;
    /** The most stars earned, 0 to 3 (a damaged value reads as the nearest of them). */
    int bestStars(int sceneIndex) const;

private:
    StoredSettings& store_;
};
