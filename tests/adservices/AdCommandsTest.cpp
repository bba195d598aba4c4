#include "platform/adservices/AdCommands.h"
#include "platform/adservices/AdServices.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/ScenarioRunner.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(AdCommandsTest, ScriptsDecideReadinessAndTheNextResult) {
    Engine engine;
    ScenarioRunner runner(engine);
    registerAdCommands(runner);
    AdServices& ads = engine.service<AdServices>();
    RewardedVideoService& video = ads.rewardedVideo();
    video.initialize(ads.settings().rewardedVideoGameId, false);
    std::vector<ShowResult> results;
    ShowOptions options;
    options.resultCallback = [&results](ShowResult r) { results.push_back(r); };

    std::ostringstream err;
    ASSERT_EQ(runner.runText("ad ready\nad result skipped\n", "ads.scn", err), ScenarioRunner::passed)
        << err.str();
    ASSERT_TRUE(video.isReady(std::nullopt));
    video.show(std::nullopt, options);
    ASSERT_EQ(runner.runText("frame\nad notready\n", "ads.scn", err), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_FALSE(video.isReady(std::nullopt));

    for (const char* bad : {"ad\n", "ad maybe\n", "ad result won\n", "ad ready now\n"}) {
        std::ostringstream e;
        EXPECT_EQ(runner.runText(bad, "bad.scn", e), ScenarioRunner::broken) << bad;
    }
}
