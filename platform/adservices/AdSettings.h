// AdSettings: the configuration of the ad services: the three ids the game's controllers hand to them, and
// the timing of the local services.
//
// The values come from content/settings/ads.json; the environment variables SHORELINE_AD_GAME_ID,
// SHORELINE_AD_APP_ID and SHORELINE_AD_UNIT_ID, when set and not empty, override the three ids:
//
//     {"rewardedVideoGameId": "...", "interstitialAppId": "...", "interstitialAdUnitId": "...",
//      "readyDelaySeconds": 2.0, "adSeconds": 5.0}
//
//     std::string problem;
//     AdSettings s = AdSettings::load("/tmp/ads.json", &problem);        // or fromText() of a content file
#pragma once

#include <functional>
#include <string>

struct AdSettings {
    std::string rewardedVideoGameId;
    std::string interstitialAppId;
    std::string interstitialAdUnitId;
    /** Real seconds from initialising (or from the end of the last show) until an ad is ready. */
    double readyDelaySeconds = 2.0;
    /** Real seconds an ad stays on screen before it reports finished. */
    double adSeconds = 5.0;

    using Environment = std::function<const char*(const char*)>;
    /**
     * Reads `path` and applies the environment overrides. A missing or malformed file leaves the ids empty
     * (unless the environment gives them) and says why in `problem`.
     */
    /** The settings from a settings file's text (`where` names it in messages); empty text: the defaults. */
    static AdSettings fromText(const std::string* text, const std::string& where,
                               std::string* problem = nullptr, const Environment& env = {});
    static AdSettings load(const std::string& path, std::string* problem = nullptr,
                           const Environment& env = {});
};
