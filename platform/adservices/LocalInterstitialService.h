// LocalInterstitialService: the engine's own interstitial service (see AdServices for its two modes). It
// keeps count of what it was asked, for tests and the runner.
//
//     auto& service = engine.service<AdServices>().localInterstitial();
//     EXPECT_EQ(service.loadCount(), 2);
//     EXPECT_EQ(service.shownCount(), 1);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/adservices/InterstitialService.h"
#include "platform/core/Ref.h"

class AdServices;
class LocalInterstitialAd;

class LocalInterstitialService : public InterstitialService, public Trackable {
public:
    explicit LocalInterstitialService(AdServices& ads) : ads_(ads) {}

    void initialize(const std::string& appId) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    const std::string& appId() const { return appId_; }
    int createdCount() const { return created_; }
    int loadCount() const { return loads_; }
    int shownCount() const { return shown_; }

    // ---- Used by its ads and by AdServices ----
    AdServices& ads() const { return ads_; }
    void loadStarted(const std::shared_ptr<LocalInterstitialAd>& ad);
    /** Puts `ad` on the ad panel; false when another ad shows. */
    bool present(LocalInterstitialAd& ad);
    /** Completes the loads that are due. */
    void update();

private:
    AdServices& ads_;
    bool initialized_ = false;
    std::string appId_;
    int created_ = 0;
    int loads_ = 0;
    int shown_ = 0;
    std::vector<std::weak_ptr<LocalInterstitialAd>> loading_;
};
