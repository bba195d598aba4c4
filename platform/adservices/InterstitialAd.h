// InterstitialAd: one full-screen ad of the interstitial service, made for an ad unit id, loaded with an ad
// request, then shown once. After a show it counts as not loaded until it is loaded again.
//
//     std::shared_ptr<InterstitialAd> ad = service.createInterstitial(adUnitId);
//     ad->loadAd(AdRequest{});         // a request without any targeting; loading runs in the service
//     ...
//     if (ad->isLoaded()) ad->show();
#pragma once

#include <string>
#include <vector>

/** What an ad request may say about whom to show ads to. The game builds its requests without targeting. */
struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::string> testDevices;

    bool hasTargeting() const { return !keywords.empty() || !testDevices.empty(); }
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    virtual const std::string& adUnitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};
