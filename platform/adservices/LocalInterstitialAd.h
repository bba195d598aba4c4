// LocalInterstitialAd: an interstitial of the engine's own interstitial service. It goes from idle to loading
// (loadAd) to loaded (in a later input step of the ad services, see AdServices) to shown (show puts the ad
// panel up), and counts as not loaded after a show until it is loaded again. Showing an ad that is not
// loaded does nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/adservices/InterstitialAd.h"
#include "platform/core/Ref.h"

class LocalInterstitialService;

class LocalInterstitialAd : public InterstitialAd, public std::enable_shared_from_this<LocalInterstitialAd> {
public:
    enum class State { Idle, Loading, Loaded, Shown };

    LocalInterstitialAd(LocalInterstitialService& service, std::string adUnitId);

    const std::string& adUnitId() const override { return adUnitId_; }
    void loadAd(const AdRequest& request) override;
    bool isLoaded() const override { return state_ == State::Loaded; }
    void show() override;

    State state() const { return state_; }
    /** The request of the latest load. */
    const AdRequest& lastRequest() const { return request_; }

    // ---- Used by the service ----
    double loadDueAt() const { return loadDueAt_; }
    void finishLoading() {
        if (state_ == State::Loading) state_ = State::Loaded;
    }

private:
    Ref<LocalInterstitialService> service_;
    std::string adUnitId_;
    State state_ = State::Idle;
    AdRequest request_;
    double loadDueAt_ = 0.0;
};
