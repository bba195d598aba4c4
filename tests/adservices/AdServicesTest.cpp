/*
 * Exercises the local ad services end to end: settings are loaded, a service is initialised, an ad
 * becomes ready, a show opens the panel, and a later frame closes it and reports the result. In
 * scripted mode the test decides readiness and result; in Timed mode both follow the real time
 * that frames add up. The fixture keeps one engine with its services and collects results through
 * a recording callback, so a test has to run frames before it looks for a result.
 */
#include "platform/adservices/AdServices.h"
#include "platform/adservices/AdPanelView.h"
#include "platform/adservices/LocalInterstitialAd.h"
#include "platform/adservices/LocalInterstitialService.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestTouches.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {
struct AdServicesTest : ::testing::Test {
    // Must stay the first member: the references below are initialised from it in declaration
    // order.
    TestEngine engine;
    AdServices& ads = engine.service<AdServices>();
    RewardedVideoService& video = ads.rewardedVideo();
    InterstitialService& interstitials = ads.interstitial();
    std::vector<ShowResult> results;
    std::vector<bool> inFrame;

    ShowOptions recording() {
        ShowOptions o;
        // Captures the fixture, and notes for each result whether a frame was running when it
        // came.
        o.resultCallback = [this](ShowResult r) {
            results.push_back(r);
            inFrame.push_back(engine.inFrame());
        };
        return o;
    }
    // At the default step ten frames make one second, so frames(9) is 0.9 s.
    void frames(int n, float seconds = 0.1f) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(seconds);
    }
};
} // namespace

TEST_F(AdServicesTest, IdsComeFromTheSettingsFileAndTheEnvironment) {
    EXPECT_EQ(ads.settingsProblem(), "");
    EXPECT_FALSE(ads.settings().rewardedVideoGameId.empty());
    EXPECT_FALSE(ads.settings().interstitialAppId.empty());
    EXPECT_FALSE(ads.settings().interstitialAdUnitId.empty());

    // The process id keeps test processes running side by side off each other's file.
    const auto file = std::filesystem::temp_directory_path() / ("ads-" + std::to_string(getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it.
    std::ofstream(file) << R"({"rewardedVideoGameId": "file-game", "interstitialAppId": "file-app",
                              "interstitialAdUnitId": "file-unit", "readyDelaySeconds": 0.5})";
    std::map<std::string, std::string> env{{"SHORELINE_AD_GAME_ID", "env-game"},
                                           {"SHORELINE_AD_UNIT_ID", ""}};
    // Answers as getenv does: null for an unset name, "" for one that is set but empty. The
    // pointer leads into env, which must not change during a load.
    const auto lookup = [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    std::string problem;
    AdSettings s = AdSettings::load(file.string(), &problem, lookup);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(s.rewardedVideoGameId, "env-game");
    EXPECT_EQ(s.interstitialAppId, "file-app");
    EXPECT_EQ(s.interstitialAdUnitId, "file-unit") << "an empty variable overrides nothing";
    EXPECT_DOUBLE_EQ(s.readyDelaySeconds, 0.5);

    // A number where text belongs and a negative duration are reported through problem; load()
    // still returns.
    std::ofstream(file) << R"({"interstitialAppId": 12, "adSeconds": -1})";
    s = AdSettings::load(file.string(), &problem, lookup);
    EXPECT_NE(problem, "");
    // Without a file the environment still applies: the game id is env-game, while the app id is
    // empty and not left over from the earlier load.
    s = AdSettings::load((file.string() + ".missing"), &problem, lookup);
    EXPECT_NE(problem.find("cannot read"), std::string::npos);
    EXPECT_EQ(s.rewardedVideoGameId, "env-game");
    EXPECT_EQ(s.interstitialAppId, "");
    std::filesystem::remove(file);
}

TEST_F(AdServicesTest, ScriptedReadinessAndTheDefaultPlacement) {
    ads.setScriptedReady(true);
    EXPECT_FALSE(video.isReady(std::nullopt)) << "not before initialising";
    video.initialize(ads.settings().rewardedVideoGameId, false);
    EXPECT_TRUE(video.isReady(std::nullopt));
    EXPECT_TRUE(video.isReady("rewardedVideo"));
    EXPECT_FALSE(video.isReady(std::string())) << "the empty text names no placement";
    ads.setScriptedReady(false);
    EXPECT_FALSE(video.isReady(std::nullopt));

    const auto& calls = ads.localRewardedVideo().calls();
    // Five isReady() calls and one initialize(), which sits at index 1. The journal keeps the
    // placement as it was passed, so none and "" stay distinct.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_FALSE(calls[2].placement.has_value());
    EXPECT_EQ(calls[4].placement, std::optional<std::string>(""));
}

TEST_F(AdServicesTest, ScriptedResultsArriveInALaterFrame) {
    video.initialize("game", false);
    ads.setScriptedReady(true);
    for (ShowResult expected : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        results.clear();
        // Set before show(), which starts the ad that will report it.
        ads.setScriptedResult(expected);
        video.show("rewardedVideo", recording());
        EXPECT_TRUE(results.empty()) << "never from inside show()";
        EXPECT_TRUE(ads.panel().showing());
        EXPECT_FALSE(video.isReady("rewardedVideo")) << "one ad at a time";
        frames(1);
        EXPECT_EQ(results, std::vector<ShowResult>{expected});
        EXPECT_FALSE(ads.panel().showing());
    }
    // results is cleared on each round but inFrame is not, so it holds one entry for each of the
    // three shows.
    EXPECT_EQ(inFrame, std::vector<bool>(3, true)) << "results are calls on the game loop during a frame";

    // The skip button beats the script; a show that can't happen fails.
    results.clear();
    ads.setScriptedResult(ShowResult::Finished);
    video.show(std::nullopt, recording());
    ads.panel().skip();
    frames(1);
    // The skipped show has reported by now; with readiness gone, the next show() opens no panel
    // and its Failed still waits for a frame.
    ads.setScriptedReady(false);
    video.show(std::nullopt, recording());
    video.show(std::nullopt); // without a callback: nothing to tell
    EXPECT_EQ(ads.panel().showing(), false);
    frames(1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Failed}));
    // Three shows from the loop and the skipped one; the two refused shows don't count.
    EXPECT_EQ(ads.localRewardedVideo().shownCount(), 4);
}

TEST_F(AdServicesTest, TimedAdsRunOnRealTimeWhateverTheTimeScale) {
    ads.setMode(AdServices::Mode::Timed);
    AdSettings s = ads.settings();
    s.readyDelaySeconds = 1.0;
    s.adSeconds = 3.0;
    ads.setSettings(s);
    engine.clock.setTimeScale(1e-7f); // the game is frozen under its panels, the ads are not

    video.initialize("game", false);
    // 0.9 s is short of the 1 s delay and two more frames make 1.1 s. The checks keep a frame's
    // distance from the limit because sums of 0.1f are not exact.
    frames(9);
    EXPECT_FALSE(video.isReady(std::nullopt));
    frames(2);
    ASSERT_TRUE(video.isReady(std::nullopt));
    video.show(std::nullopt, recording());
    // 2.9 s of a 3 s ad, then 3.1 s.
    frames(29);
    EXPECT_TRUE(results.empty());
    EXPECT_GT(ads.panel().secondsLeft(ads.now()), 0.0);
    frames(2);
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});

    EXPECT_FALSE(video.isReady(std::nullopt)) << "the next video loads after the show";
    // The delay starts afresh after the show, so 1.1 s is enough again.
    frames(11);
    ASSERT_TRUE(video.isReady(std::nullopt));
    video.show(std::nullopt, recording());
    frames(5);
    ads.panel().skip();
    frames(1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Skipped}));
}

TEST_F(AdServicesTest, InterstitialLoadsInTheServiceAndCountsAsNotLoadedAfterAShow) {
    interstitials.initialize(ads.settings().interstitialAppId);
    auto first = interstitials.createInterstitial(ads.settings().interstitialAdUnitId);
    first->loadAd(AdRequest{});
    EXPECT_FALSE(first->isLoaded()) << "nothing waits for a load";
    frames(2);
    EXPECT_FALSE(first->isLoaded()) << "scripted: loads complete only while ads are ready";
    // The load asked for earlier is still pending and completes in the next frame, with no second
    // loadAd().
    ads.setScriptedReady(true);
    frames(1);
    ASSERT_TRUE(first->isLoaded());

    // Showing uses the load up at once, before any frame; this ad needs another loadAd() before it
    // can show again.
    first->show();
    EXPECT_TRUE(ads.panel().showing());
    EXPECT_EQ(ads.panel().kind(), AdPanel::Kind::Interstitial);
    EXPECT_EQ(ads.panel().label(), ads.settings().interstitialAdUnitId);
    EXPECT_FALSE(first->isLoaded());
    frames(1);
    EXPECT_FALSE(ads.panel().showing());
    first->show(); // not loaded: nothing
    EXPECT_FALSE(ads.panel().showing());

    auto second = interstitials.createInterstitial("unit");
    second->loadAd(AdRequest{});
    frames(1);
    EXPECT_TRUE(second->isLoaded());
    // Loads belong to one ad object: the second ad's load doesn't refill the first.
    EXPECT_FALSE(first->isLoaded());
    const LocalInterstitialService& local = ads.localInterstitial();
    EXPECT_EQ(local.appId(), ads.settings().interstitialAppId);
    EXPECT_EQ(local.createdCount(), 2);
    EXPECT_EQ(local.loadCount(), 2);
    // The show() on the unloaded ad left the count at 1.
    EXPECT_EQ(local.shownCount(), 1);
    EXPECT_FALSE(static_cast<LocalInterstitialAd&>(*second).lastRequest().hasTargeting());

    // Timed: a load takes the ready delay of real time.
    ads.setMode(AdServices::Mode::Timed);
    // Uses up the load made in scripted mode, so that the next isLoaded() tells of the timed load
    // alone.
    second->show();
    ads.panel().skip();
    frames(1);
    second->loadAd(AdRequest{});
    // For a delay of 1.5 s this runs 15 - 1 = 14 frames, 1.4 s; the two frames after it reach 1.6
    // s.
    frames(static_cast<int>(ads.settings().readyDelaySeconds * 10) - 1);
    EXPECT_FALSE(second->isLoaded());
    frames(2);
    EXPECT_TRUE(second->isLoaded());
}

TEST_F(AdServicesTest, TimedPanelCoversTheScreenAndItsSkipButtonSkips) {
    ads.setMode(AdServices::Mode::Timed);
    AdSettings s = ads.settings();
    // With no delay the video is ready straight after initialize(), so show() needs no frame
    // before it.
    s.readyDelaySeconds = 0.0;
    ads.setSettings(s);
    video.initialize("game", false);
    video.show("rewardedVideo", recording());
    AdPanelView* view = ads.panelView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->object().activeInHierarchy());
    EXPECT_EQ(&view->object().scene(), &engine.keptScene());
    ASSERT_TRUE(view->title);
    EXPECT_EQ(view->title->text, "Video ad: rewardedVideo");
    frames(10);
    ASSERT_TRUE(view->countdown);
    // One second has passed. The ad's length is not set here, so the 4 depends on adSeconds in the
    // loaded settings.
    EXPECT_EQ(view->countdown->text, "Reward in 4 s");
    ASSERT_TRUE(view->skipButton);

    // A tap lands on the ad, not on the game's button under it; the Close button skips.
    SceneObject& hud = engine.createObject("Hud");
    hud.add<Canvas>();
    RectTransform& pauseArea = engine.createObject("Pause", &hud).add<RectTransform>();
    // Anchors at both corners with no extra size stretch the button over the whole canvas, so a
    // tap that got through the ad anywhere would count as a pause.
    pauseArea.setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    pauseArea.setSizeDelta({0.0f, 0.0f});
    pauseArea.object().add<Image>();
    int pauses = 0;
    pauseArea.object().add<Button>().onClick.addListener([&pauses] { ++pauses; });
    TestTouches fingers(engine);
    // Press and release each get a frame, so the tap is complete before the checks. It lands in
    // the middle, away from the Close button.
    fingers.down({640, 360});
    frames(1);
    fingers.up({640, 360});
    frames(1);
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(results.empty());
    fingers.down({1280 - 60, 720 - 50});
    frames(1);
    fingers.up({1280 - 60, 720 - 50});
    EXPECT_TRUE(results.empty());
    frames(2); // the click, then the close in the next input step
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    // The view is hidden, not destroyed, which is why the pointer taken earlier can still be used.
    EXPECT_FALSE(view->object().activeSelf()) << "hidden while no ad shows";
    EXPECT_EQ(pauses, 0);

    // Scripted runs put no widgets up.
    TestEngine quiet;
    // A fresh engine, because the first one is in Timed mode and has already built its view.
    AdServices& scripted = quiet.service<AdServices>();
    scripted.setScriptedReady(true);
    scripted.rewardedVideo().initialize("game", false);
    scripted.rewardedVideo().show(std::nullopt);
    EXPECT_TRUE(scripted.panel().showing());
    EXPECT_EQ(scripted.panelView(), nullptr);
}
