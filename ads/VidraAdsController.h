// VidraAdsController: the game's one entry point for ads. It lives on a scene object of the first scene that
// is kept across every scene change, drives the rewarded-video service, and falls back to the interstitial
// controller (Admob_Controler) when a full-screen ad is asked for and no video is ready.
//
// `VidraAdID` is the game id handed to the rewarded-video service. A scene that leaves it empty gets the id
// from the ad settings (AdServices::settings(): content/settings/ads.json or SHORELINE_AD_GAME_ID), so no id
// is built into the code; the field then reads the id in use.
//
// The first copy created takes the process-wide `instance` slot; a later copy (the first scene loaded again)
// writes "Destroying" and removes its own scene object, after initialising the service once more.
#pragma once

#include <optional>
#include <string>

#include "platform/adservices/RewardedVideoService.h"
#include "platform/core/SceneObject.h"

class VidraAdsController : public Behaviour {
public:
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<VidraAdsController>& instance(Engine& engine);

    std::string VidraAdID;

    /** What a watched video pays. */
    static constexpr int rewardCoins = 1000;

    void describe(Describer& d) override;
    void onCreate() override;

    /** A full-screen ad: a video of `zone` ("" for the default placement) if one is ready, else an
     * interstitial. */
    void ShowVidraAd(const std::string& zone);
    /** A rewarded video of `zone` if one is ready; otherwise nothing at all. */
    void ShowRewardVideoAd(const std::string& zone);
    /** The outcome of a rewarded video; a finished one pays `rewardCoins` into "Money". */
    void HandleShowResult(ShowResult result);

    /** The placement that `zone` names: none (the service's default) for the empty text. */
    static std::optional<std::string> placementFor(const std::string& zone);

private:
    RewardedVideoService& videos() const;
};
