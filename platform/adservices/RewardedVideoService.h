// RewardedVideoService: the rewarded-video ad service as the game's ad controller calls it.
//
//     RewardedVideoService& video = engine.service<AdServices>().rewardedVideo();
//     video.initialize(gameId, false);                       // game id, test mode off
//     std::optional<std::string> placement;                  // none: the service's default placement
//     if (video.isReady(placement)) video.show(placement);   // a full-screen ad, result not wanted
//     ShowOptions options;
//     options.resultCallback = [this](ShowResult r) { HandleShowResult(r); };
//     if (video.isReady("rewardedVideo")) video.show("rewardedVideo", options);
//
// A placement is a name, or none (std::nullopt) for the default placement; the empty text is a name like
// any other, not the default. The show result arrives later, as a call on the game loop during a frame,
// never from inside show(). A show that cannot happen (not initialised, not ready) reports failed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class ShowResult { Failed, Skipped, Finished };

/** "failed", "skipped", "finished"; and back (false for another text). */
const char* showResultName(ShowResult result);
bool showResultFromName(std::string_view name, ShowResult& out);

struct ShowOptions {
    /** Receives the outcome of the show; may be empty. */
    std::function<void(ShowResult)> resultCallback;
};

class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;

    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::optional<std::string>& placementId) const = 0;
    virtual void show(const std::optional<std::string>& placementId) = 0;
    virtual void show(const std::optional<std::string>& placementId, const ShowOptions& options) = 0;
};
