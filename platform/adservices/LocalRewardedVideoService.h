// LocalRewardedVideoService: the engine's own rewarded-video service (see AdServices for its two modes).
// It serves the default placement and every named placement; the empty text names no placement, so it is
// never ready. It keeps a journal of the latest calls (at most `maxCalls`, and at least the latest half of
// that; the oldest are dropped first), so that tests can tell a question about the default placement from
// one about a placement named "", while a long session that asks every frame uses no more memory.
//
//     auto& video = engine.service<AdServices>().localRewardedVideo();
//     ASSERT_EQ(video.calls().back().kind, LocalRewardedVideoService::Call::Kind::IsReady);
//     EXPECT_FALSE(video.calls().back().placement.has_value());   // asked about the default placement
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/adservices/RewardedVideoService.h"

class AdServices;

class LocalRewardedVideoService : public RewardedVideoService {
public:
    struct Call {
        enum class Kind { Initialize, IsReady, Show };
        Kind kind;
        std::optional<std::string> placement;
        bool withOptions = false;
    };

    explicit LocalRewardedVideoService(AdServices& ads) : ads_(ads) {}

    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::optional<std::string>& placementId) const override;
    void show(const std::optional<std::string>& placementId) override;
    void show(const std::optional<std::string>& placementId, const ShowOptions& options) override;

    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    /** Calls kept in the journal. */
    static constexpr std::size_t maxCalls = 256;
    /** The latest calls, oldest first. */
    const std::vector<Call>& calls() const { return calls_; }
    /** Calls that fell out of the journal since it was last cleared. */
    std::size_t droppedCalls() const { return dropped_; }
    void clearCalls() {
        calls_.clear();
        dropped_ = 0;
    }
    /** Ads that were put on screen. */
    int shownCount() const { return shown_; }

private:
    bool readyFor(const std::optional<std::string>& placementId) const;
    void start(const std::optional<std::string>& placementId, std::function<void(ShowResult)> callback);
    void record(Call call) const;

    AdServices& ads_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    double readyAt_ = 0.0;
    mutable std::vector<Call> calls_;
    mutable std::size_t dropped_ = 0;
    int shown_ = 0;
};
