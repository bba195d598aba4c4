/*
 * Creates interstitial ads, tracks the ones that are loading and puts loaded ones on the shared
 * panel. An ad announces its load through loadStarted(), and update() later marks it loaded by the
 * script's flag or by its due time. The list holds weak pointers, so a load does not keep an ad
 * alive.
 */
#include "platform/adservices/LocalInterstitialService.h"

#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalInterstitialAd.h"

#include <algorithm>

void LocalInterstitialService::initialize(const std::string& appId) {
    appId_ = appId;
    initialized_ = true;
}

std::shared_ptr<InterstitialAd> LocalInterstitialService::createInterstitial(const std::string& adUnitId) {
    ++created_;
    return std::make_shared<LocalInterstitialAd>(*this, adUnitId);
}

void LocalInterstitialService::loadStarted(const std::shared_ptr<LocalInterstitialAd>& ad) {
    ++loads_;
    // An ad asked to load again while listed keeps its one entry, though the load is counted
    // again.
    for (const auto& w : loading_)
        if (w.lock() == ad) return;
    loading_.push_back(ad);
}

bool LocalInterstitialService::present(LocalInterstitialAd& ad) {
    const bool scripted = ads_.mode() == AdServices::Mode::Scripted;
    // A scripted show is due to end at once; a timed one opened at 10 s with adSeconds 5 ends at
    // 15 s.
    const double endsAt = scripted ? ads_.now() : ads_.now() + ads_.settings().adSeconds;
    if (!ads_.openPanel(AdPanel::Kind::Interstitial, ad.adUnitId(), endsAt, ShowResult::Finished, nullptr))
        return false;
    ++shown_;
    return true;
}

void LocalInterstitialService::update() {
    const bool scripted = ads_.mode() == AdServices::Mode::Scripted;
    const double now = ads_.now();
    for (const auto& w : loading_) {
        auto ad = w.lock();
        if (!ad || ad->state() != LocalInterstitialAd::State::Loading) continue;
        if (scripted ? ads_.scriptedReady() : now >= ad->loadDueAt()) ad->finishLoading();
    }
    // Drops finished, restated and destroyed ads in one pass, after the loop above has stopped
    // iterating over the list.
    loading_.erase(std::remove_if(loading_.begin(), loading_.end(),
                                  [](const std::weak_ptr<LocalInterstitialAd>& w) {
                                      auto ad = w.lock();
                                      return !ad || ad->state() != LocalInterstitialAd::State::Loading;
                                  }),
                   loading_.end());
}
