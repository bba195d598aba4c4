// Admob_Controler: drives the interstitial service for the ad controller's fallback. It keeps one
// interstitial: requested at its start and whenever a fallback finds none loaded, never right after a show,
// so the fallback after a show only requests a new one and the one after that shows it once it has loaded.
//
// `appId` and `interstitialID` default to the ad settings' app id and ad unit id when the scene leaves them
// empty (AdServices::settings(): content/settings/ads.json or SHORELINE_AD_APP_ID / SHORELINE_AD_UNIT_ID).
//
// The first copy to start takes the process-wide `instance` slot and is kept across scene changes; a later
// copy removes its own scene object.
#pragma once

#include <memory>
#include <string>

#include "platform/adservices/InterstitialAd.h"
#include "platform/core/SceneObject.h"

class Admob_Controler : public Behaviour {
public:
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<Admob_Controler>& instance(Engine& engine);

    std::string appId;
    std::string interstitialID;
    /** The interstitial requested last, or none before the first start. */
    std::shared_ptr<InterstitialAd> interstitial;

    void describe(Describer& d) override;
    void onStart() override;

    /** Shows the interstitial if it is loaded, else requests a new one (nothing shows now). */
    void showInterstitial();
    /** Replaces `interstitial` with a new one for `interstitialID` and starts loading it, without targeting.
     */
    void RequestInterstitial();
};
