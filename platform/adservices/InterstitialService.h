// InterstitialService: the interstitial ad service as the game's interstitial controller calls it.
//
//     InterstitialService& service = engine.service<AdServices>().interstitial();
//     service.initialize(appId);
//     std::shared_ptr<InterstitialAd> ad = service.createInterstitial(adUnitId);
//     ad->loadAd(AdRequest{});
#pragma once

#include <memory>
#include <string>

#include "platform/adservices/InterstitialAd.h"

class InterstitialService {
public:
    virtual ~InterstitialService() = default;

    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};
