/*
 * Keeps one interstitial ad in hand for callers that find the controller through its slot.
 * Starting fills the empty ids from the ad settings, initialises the service with the app id and
 * then requests an ad with the unit id, so that order has to stay.
 */
#include "ads/Admob_Controler.h"

#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"

Ref<Admob_Controler>& Admob_Controler::instance(Engine& engine) {
    return engine.slots.get<Ref<Admob_Controler>>();
}

void Admob_Controler::describe(Describer& d) {
    d.field("appId", appId);
    d.field("interstitialID", interstitialID);
    d.operation("showInterstitial", &Admob_Controler::showInterstitial);
    d.operation("RequestInterstitial", &Admob_Controler::RequestInterstitial);
}

void Admob_Controler::onStart() {
    bool duplicate = false;
    if (!instance(engine()))
        instance(engine()) = this;
    else if (instance(engine()).get() != this)
        duplicate = true;
    engine().keepAcrossScenes(object());
    AdServices& ads = engine().service<AdServices>();
    if (appId.empty()) appId = ads.settings().interstitialAppId;
    if (interstitialID.empty()) interstitialID = ads.settings().interstitialAdUnitId;
    ads.interstitial().initialize(appId);
    RequestInterstitial();
    if (duplicate) engine().destroy(object());
}

void Admob_Controler::RequestInterstitial() {
    // The assignment lets go of the previous ad, even one that is still loading, since
    // showInterstitial treats that one as not loaded.
    interstitial = engine().service<AdServices>().interstitial().createInterstitial(interstitialID);
    interstitial->loadAd(AdRequest{});
}

void Admob_Controler::showInterstitial() {
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        RequestInterstitial();
}
