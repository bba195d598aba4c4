/*
 * Runs ad command scripts against a headless engine and compares their effect with the ad services
 * of that same engine. The first test lets scripts set readiness and the next result while the
 * test itself shows the video; the second shows and loads directly and lets scripts check the
 * counts. The outcome of runText separates a script that passed, one whose expectation failed and
 * one that is broken.
 */
#include "platform/scenario/AdCommands.h"
#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(AdCommandsTest, ScriptsDecideReadinessAndTheNextResult) {
    TestEngine engine;
    ScenarioRunner runner(engine);
    registerAdCommands(runner);
    AdServices& ads = engine.service<AdServices>();
    RewardedVideoService& video = ads.rewardedVideo();
    video.initialize(ads.settings().rewardedVideoGameId, false);
    std::vector<ShowResult> results;
    ShowOptions options;
    options.resultCallback = [&results](ShowResult r) { results.push_back(r); };

    std::ostringstream err;
    // Both commands must run before show(): readiness decides whether the video can show, the
    // result what it will report.
    ASSERT_EQ(runner.runText("ad ready\nad result skipped\n", "ads.scn", err), ScenarioRunner::passed)
        << err.str();
    ASSERT_TRUE(video.isReady(std::nullopt));
    video.show(std::nullopt, options);
    // The frame command delivers the result of the show above, so results is filled when runText
    // returns.
    ASSERT_EQ(runner.runText("frame\nad notready\n", "ads.scn", err), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_FALSE(video.isReady(std::nullopt));

    // A missing word, two unknown words and a surplus word.
    for (const char* bad : {"ad\n", "ad maybe\n", "ad result won\n", "ad ready now\n"}) {
        std::ostringstream e;
        EXPECT_EQ(runner.runText(bad, "bad.scn", e), ScenarioRunner::broken) << bad;
    }
}

TEST(AdCommandsTest, ExpectationsCountWhatTheServicesShowedAndLoaded) {
    TestEngine engine;
    ScenarioRunner runner(engine);
    registerAdCommands(runner);
    AdServices& ads = engine.service<AdServices>();
    ads.setScriptedReady(true);
    ads.rewardedVideo().initialize("game", false);
    ads.rewardedVideo().show(std::nullopt);
    auto interstitial = ads.interstitial().createInterstitial("unit");
    interstitial->loadAd(AdRequest{});

    std::ostringstream err;
    EXPECT_EQ(runner.runText("expect ad shown video 1\nexpect ad shown interstitial 0\nexpect ad loads 1\n",
                             "ads.scn", err),
              ScenarioRunner::passed)
        << err.str();
    // Each line is well formed and off by one from the true count, so it fails rather than
    // counting as broken.
    for (const char* wrong :
         {"expect ad shown video 0\n", "expect ad shown interstitial 1\n", "expect ad loads 2\n"}) {
        std::ostringstream e;
        EXPECT_EQ(runner.runText(wrong, "ads.scn", e), ScenarioRunner::failed) << wrong;
    }
    std::ostringstream e;
    // A missing count, an unknown kind and a count that is no number can't be compared at all,
    // hence broken.
    EXPECT_EQ(runner.runText("expect ad loads\n", "ads.scn", e), ScenarioRunner::broken);
    EXPECT_EQ(runner.runText("expect ad shown banner 1\n", "ads.scn", e), ScenarioRunner::broken);
    EXPECT_EQ(runner.runText("expect ad shown video x\n", "ads.scn", e), ScenarioRunner::broken);
}
