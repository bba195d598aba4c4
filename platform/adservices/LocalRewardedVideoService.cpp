/*
 * Answers readiness questions and runs rewarded shows on the shared panel, journalling each public
 * request first. Both show() forms go through start(), which applies the same readiness rule as
 * isReady() and then either queues a failure or opens the panel. Closing the panel starts the wait
 * for the next ad before the result is passed on.
 */
#include "platform/adservices/LocalRewardedVideoService.h"

#include "platform/adservices/AdServices.h"

// Const because isReady() is const and must still be journalled; the journal members are mutable
// for this.
void LocalRewardedVideoService::record(Call call) const {
    if (calls_.size() >= maxCalls) {
        // Drop the older half at once, so that recording costs little on average.
        const std::size_t drop = calls_.size() - maxCalls / 2;
        // With maxCalls 256, a full journal drops 256 - 128 = 128 entries, and the new call makes
        // 129.
        calls_.erase(calls_.begin(), calls_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    calls_.push_back(std::move(call));
}

void LocalRewardedVideoService::initialize(const std::string& gameId, bool testMode) {
    record({Call::Kind::Initialize, gameId, false});
    gameId_ = gameId;
    testMode_ = testMode;
    // Initialising again (a second copy of a controller does) keeps the ad that is loading or ready.
    if (!initialized_) readyAt_ = ads_.now() + ads_.settings().readyDelaySeconds;
    initialized_ = true;
}

// Does not journal, so a show leaves one Show entry and no IsReady entry. An ad of either kind on
// the panel makes every placement unready.
bool LocalRewardedVideoService::readyFor(const std::optional<std::string>& placementId) const {
    if (!initialized_ || ads_.panel().showing()) return false;
    // No value means the default placement and passes; only a present but empty name is refused.
    if (placementId && placementId->empty()) return false;
    if (ads_.mode() == AdServices::Mode::Scripted) return ads_.scriptedReady();
    return ads_.now() >= readyAt_;
}

bool LocalRewardedVideoService::isReady(const std::optional<std::string>& placementId) const {
    record({Call::Kind::IsReady, placementId, false});
    return readyFor(placementId);
}

void LocalRewardedVideoService::show(const std::optional<std::string>& placementId) {
    record({Call::Kind::Show, placementId, false});
    start(placementId, nullptr);
}

void LocalRewardedVideoService::show(const std::optional<std::string>& placementId,
                                     const ShowOptions& options) {
    record({Call::Kind::Show, placementId, true});
    start(placementId, options.resultCallback);
}

void LocalRewardedVideoService::start(const std::optional<std::string>& placementId,
                                      std::function<void(ShowResult)> callback) {
    if (!readyFor(placementId)) {
        // Queued for a later input step, so the callback never runs inside the caller's show().
        if (callback) ads_.later([callback] { callback(ShowResult::Failed); });
        return;
    }
    const bool scripted = ads_.mode() == AdServices::Mode::Scripted;
    const double endsAt = scripted ? ads_.now() : ads_.now() + ads_.settings().adSeconds;
    const ShowResult onTime = scripted ? ads_.scriptedResult() : ShowResult::Finished;
    ++shown_;
    ads_.openPanel(AdPanel::Kind::RewardedVideo, placementId ? *placementId : "default", endsAt, onTime,
                   [this, callback](ShowResult result) {
                       // The delay counts from the close: closed at 20 s with a 2 s delay, the
                       // next ad is ready at 22 s. It is set before the callback, so a timed
                       // isReady() asked there already sees the new wait.
                       readyAt_ = ads_.now() + ads_.settings().readyDelaySeconds;
                       if (callback) callback(result);
                   });
}
