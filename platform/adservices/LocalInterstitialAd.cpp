/*
 * Moves an ad through its load and show states, leaving it to the service to complete loads and
 * open the panel.
 */
#include "platform/adservices/LocalInterstitialAd.h"

#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalInterstitialService.h"

LocalInterstitialAd::LocalInterstitialAd(LocalInterstitialService& service, std::string adUnitId)
    : service_(service), adUnitId_(std::move(adUnitId)) {}

void LocalInterstitialAd::loadAd(const AdRequest& request) {
    LocalInterstitialService* service = service_.get();
    if (!service) return;
    request_ = request;
    state_ = State::Loading;
    loadDueAt_ = service->ads().now() + service->ads().settings().readyDelaySeconds;
    // shared_from_this() needs the ad to be owned by a shared_ptr, as createInterstitial()
    // arranges.
    service->loadStarted(shared_from_this());
}

void LocalInterstitialAd::show() {
    LocalInterstitialService* service = service_.get();
    if (!service || state_ != State::Loaded) return;
    // If the panel refuses, the ad stays loaded and can be shown later.
    if (service->present(*this)) state_ = State::Shown;
}
