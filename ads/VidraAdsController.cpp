/*
 * Chooses between a video and an interstitial and turns a watched video into coins. Both show
 * methods translate the zone into a placement and ask the service whether it is ready; a plain ad
 * falls back to the interstitial controller, while a rewarded one carries a callback that leads to
 * HandleShowResult. Creation has to come first, because it fills the game id and initialises the
 * service.
 */
#include "ads/VidraAdsController.h"

#include "ads/Admob_Controler.h"
#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

Ref<VidraAdsController>& VidraAdsController::instance(Engine& engine) {
    return engine.slots.get<Ref<VidraAdsController>>();
}

void VidraAdsController::describe(Describer& d) {
    d.field("VidraAdID", VidraAdID);
    d.operation("ShowVidraAd", &VidraAdsController::ShowVidraAd);
    d.operation("ShowRewardVideoAd", &VidraAdsController::ShowRewardVideoAd);
}

RewardedVideoService& VidraAdsController::videos() const {
    return engine().service<AdServices>().rewardedVideo();
}

// Readiness and show must be given the same placement, so both callers convert once and reuse the
// result: "" becomes no value, "bonus" stays "bonus".
std::optional<std::string> VidraAdsController::placementFor(const std::string& zone) {
    if (zone.empty()) return std::nullopt;
    return zone;
}

void VidraAdsController::onCreate() {
    bool duplicate = false;
    if (!instance(engine())) {
        instance(engine()) = this;
    } else if (instance(engine()).get() != this) {
        logInfo("Destroying");
        duplicate = true;
    }
    // A copy on its way out is kept and initialises the service too; the registered controller stays.
    engine().keepAcrossScenes(object());
    if (VidraAdID.empty()) VidraAdID = engine().service<AdServices>().settings().rewardedVideoGameId;
    videos().initialize(VidraAdID, false);
    // Last: outside a frame the destroy may take effect before this returns.
    if (duplicate) engine().destroy(object());
}

void VidraAdsController::ShowVidraAd(const std::string& zone) {
    const std::optional<std::string> placement = placementFor(zone);
    if (videos().isReady(placement)) {
        videos().show(placement);
        return;
    }
    // The slot is empty until an interstitial controller has started, and then no ad appears.
    if (Admob_Controler::instance(engine())) Admob_Controler::instance(engine())->showInterstitial();
}

void VidraAdsController::ShowRewardVideoAd(const std::string& zone) {
    const std::optional<std::string> placement = placementFor(zone);
    ShowOptions options;
    // The result comes in a later frame; a controller destroyed by then hears nothing.
    options.resultCallback = [self = Ref<VidraAdsController>(this)](ShowResult result) {
        if (self) self->HandleShowResult(result);
    };
    if (videos().isReady(placement)) videos().show(placement, options);
}

void VidraAdsController::HandleShowResult(ShowResult result) {
    switch (result) {
    case ShowResult::Failed:
        logInfo("I swear this has never happened to me before");
        break;
    case ShowResult::Skipped:
        logInfo("Ad skipped. Son, I am dissapointed in you");
        break;
    // Only a finished video pays; the two cases above write a log line and leave the coins alone.
    case ShowResult::Finished:
        Progress(store()).addCoins(rewardCoins);
        logInfo("Ad Finished. Rewarding player...");
        break;
    }
}
