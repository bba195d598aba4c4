// The local rewarded-video service's journal stays bounded over a long session and keeps the latest calls.
#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

TEST(RewardedVideoJournalTest, KeepsTheLatestCallsWithinItsCap) {
    TestEngine engine;
    LocalRewardedVideoService& video = engine.service<AdServices>().localRewardedVideo();
    video.initialize("game", true);
    // A main menu asks every frame; 20000 loads of it asked at least this often.
    for (int i = 0; i < 20000; ++i)
        video.isReady(i % 2 ? std::optional<std::string>("rewardedVideo") : std::nullopt);
    video.show(std::optional<std::string>("last"));

    const auto& calls = video.calls();
    EXPECT_LE(calls.size(), LocalRewardedVideoService::maxCalls);
    EXPECT_GE(calls.size(), LocalRewardedVideoService::maxCalls / 2);
    EXPECT_EQ(calls.size() + video.droppedCalls(), 20002u);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back().kind, LocalRewardedVideoService::Call::Kind::Show);
    EXPECT_EQ(calls.back().placement, std::optional<std::string>("last"));
    EXPECT_EQ(calls[calls.size() - 2].kind, LocalRewardedVideoService::Call::Kind::IsReady);
    EXPECT_EQ(calls[calls.size() - 2].placement, std::optional<std::string>("rewardedVideo")); // call 19999

    video.clearCalls();
    EXPECT_TRUE(video.calls().empty());
    EXPECT_EQ(video.droppedCalls(), 0u);
}
