#include "platform/adservices/LocalRewardedVideoService.h"

#include "platform/adservices/AdServices.h"

void LocalRewardedVideoService::initialize(const std::string& gameId, bool testMode) {
    calls_.push_back({Call::Kind::Initialize, gameId, false});
    gameId_ = gameId;
    testMode_ = testMode;
    // Initialising again (a second copy of a controller does) keeps the ad that is loading or ready.
    if (!initialized_) readyAt_ = ads_.now() + ads_.settings().readyDelaySeconds;
    initialized_ = true;
}

bool LocalRewardedVideoService::readyFor(const std::optional<std::string>& placementId) const {
    if (!initialized_ || ads_.panel().showing()) return false;
    if (placementId && placementId->empty()) return false;
    if (ads_.mode() == AdServices::Mode::Scripted) return ads_.scriptedReady();
    return ads_.now() >= readyAt_;
}

bool LocalRewardedVideoService::isReady(const std::optional<std::string>& placementId) const {
    calls_.push_back({Call::Kind::IsReady, placementId, false});
    return readyFor(placementId);
}

void LocalRewardedVideoService::show(const std::optional<std::string>& placementId) {
    calls_.push_back({Call::Kind::Show, placementId, false});
    start(placementId, nullptr);
}

void LocalRewardedVideoService::show(const std::optional<std::string>& placementId,
                                     const ShowOptions& options) {
    calls_.push_back({Call::Kind::Show, placementId, true});
    start(placementId, options.resultCallback);
}

void LocalRewardedVideoService::start(const std::optional<std::string>& placementId,
                                      std::function<void(ShowResult)> callback) {
    if (!readyFor(placementId)) {
        if (callback) ads_.later([callback] { callback(ShowResult::Failed); });
        return;
    }
    const bool scripted = ads_.mode() == AdServices::Mode::Scripted;
    const double endsAt = scripted ? ads_.now() : ads_.now() + ads_.settings().adSeconds;
    const ShowResult onTime = scripted ? ads_.scriptedResult() : ShowResult::Finished;
    ++shown_;
    ads_.openPanel(AdPanel::Kind::RewardedVideo, placementId ? *placementId : "default", endsAt, onTime,
                   [this, callback](ShowResult result) {
                       readyAt_ = ads_.now() + ads_.settings().readyDelaySeconds;
                       if (callback) callback(result);
                   });
}
