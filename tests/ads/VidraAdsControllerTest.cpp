/*
 * Runs the video and interstitial controllers in a test engine against local ad services that
 * record calls and take scripted readiness and results. A test loads a scene with both
 * controllers, runs a frame to start them, asks for an ad, and runs more frames for the result to
 * arrive. It then compares the recorded calls, the shown and load counts, the coin balance and the
 * log. Calls made during the start are recorded too, so tests that look at calls by position clear
 * them first.
 */
#include "ads/VidraAdsController.h"
#include "ads/Admob_Controler.h"
#include "game/register.h"
#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalInterstitialAd.h"
#include "platform/adservices/LocalInterstitialService.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace {
using Call = LocalRewardedVideoService::Call;

// The first scene's ad object, as the main menu carries it.
const char* adsScene = R"({"objects": [{"name": "Ads", "components": [
    {"type": "VidraAdsController"}, {"type": "Admob_Controler"}]}]})";
// Has no ad controllers, so after loading it only kept ones can be left.
const char* levelScene = R"({"objects": [{"name": "Level"}]})";

// The references are bound to services of `engine`, so it must stay declared before them: members
// are initialised in the order of declaration. GoogleTest builds a new fixture for each test, so
// no engine is shared between tests.
struct VidraAdsControllerTest : ::testing::Test {
    TestEngine engine;
    AdServices& ads = engine.service<AdServices>();
    LocalRewardedVideoService& video = ads.localRewardedVideo();
    LocalInterstitialService& interstitials = ads.localInterstitial();

    void SetUp() override { registerGame(engine.registry); }

    void load(const char* text) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(text, "test.json", "Test", -1, &error);
        // A failed ASSERT leaves only this helper, not the test that called it; the error text is
        // streamed so that a bad scene explains itself.
        ASSERT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
    }
    /** The carrying scene, started: both controllers registered, the first interstitial requested. */
    void start(const char* text = adsScene) {
        load(text);
        engine.runFrame(1.0f / 60.0f);
        ASSERT_TRUE(VidraAdsController::instance(engine));
        ASSERT_TRUE(Admob_Controler::instance(engine));
    }
    void frame() { engine.runFrame(1.0f / 60.0f); }
    // The const_cast lets a const helper reach the store; it only reads.
    int32_t money() const { return const_cast<TestEngine&>(engine).store().getInt("Money"); }
    // Counts lines whose whole text is equal, not lines that merely contain it.
    int linesSaying(const std::string& text) const {
        return static_cast<int>(std::count_if(engine.log.lines().begin(), engine.log.lines().end(),
                                              [&](const LogLine& l) { return l.text == text; }));
    }
    /** Lets the pending interstitial load complete while no video is ready. */
    void finishInterstitialLoad() {
        // One switch serves both kinds of ad. It is on for a single frame so the load goes
        // through, then off so that ShowVidraAd finds no video; the interstitial stays loaded
        // after that.
        ads.setScriptedReady(true);
        frame();
        ads.setScriptedReady(false);
    }
};
} // namespace

// Expected ids are read from the settings rather than spelled out, so the test holds when the
// configured ids change.
TEST_F(VidraAdsControllerTest, IdsComeFromTheAdSettingsWhenTheSceneLeavesThemEmpty) {
    start();
    const AdSettings& settings = ads.settings();
    EXPECT_EQ(video.gameId(), settings.rewardedVideoGameId);
    EXPECT_FALSE(video.testMode());
    EXPECT_EQ(VidraAdsController::instance(engine)->VidraAdID, settings.rewardedVideoGameId);
    EXPECT_EQ(interstitials.appId(), settings.interstitialAppId);
    ASSERT_TRUE(Admob_Controler::instance(engine)->interstitial);
    EXPECT_EQ(Admob_Controler::instance(engine)->interstitial->adUnitId(), settings.interstitialAdUnitId);
}

// Names all three ids with values of their own, so an id still taken from the settings, or two
// mixed up, would show.
TEST_F(VidraAdsControllerTest, IdsNamedByTheSceneWin) {
    start(R"({"objects": [{"name": "Ads", "components": [
        {"type": "VidraAdsController", "fields": {"VidraAdID": "scene-game"}},
        {"type": "Admob_Controler", "fields": {"appId": "scene-app", "interstitialID": "scene-unit"}}]}]})");
    EXPECT_EQ(video.gameId(), "scene-game");
    EXPECT_EQ(interstitials.appId(), "scene-app");
    EXPECT_EQ(Admob_Controler::instance(engine)->interstitial->adUnitId(), "scene-unit");
}

TEST_F(VidraAdsControllerTest, AFinishedVideoPaysExactly1000AndTheOthersOnlyLog) {
    const int32_t top = std::numeric_limits<int32_t>::max();
    struct Case {
        ShowResult result;
        int32_t before;
        int32_t after;
        const char* line;
    };
    const Case cases[] = {
        {ShowResult::Finished, 250, 1250, "Ad Finished. Rewarding player..."},
        {ShowResult::Finished, top - 10, top, "Ad Finished. Rewarding player..."}, // saturates, never wraps
        {ShowResult::Skipped, 250, 250, "Ad skipped. Son, I am dissapointed in you"},
        {ShowResult::Failed, 250, 250, "I swear this has never happened to me before"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(showResultName(c.result));
        // All cases share one engine, so log, balance and calls are reset for each; otherwise the
        // counts below would include the earlier cases.
        engine.log.clearCapture();
        engine.store().setInt("Money", c.before);
        ads.setScriptedReady(true);
        ads.setScriptedResult(c.result);
        video.clearCalls();
        VidraAdsController::instance(engine)->ShowRewardVideoAd("rewardedVideo");
        // The readiness question, then the show. It is an ASSERT because the next lines index the
        // second call.
        ASSERT_EQ(video.calls().size(), 2u);
        EXPECT_EQ(video.calls()[1].kind, Call::Kind::Show);
        EXPECT_EQ(video.calls()[1].placement, std::optional<std::string>("rewardedVideo"));
        EXPECT_TRUE(video.calls()[1].withOptions);
        EXPECT_EQ(money(), c.before) << "the result comes later, on the game loop";
        // The second frame would expose a result handed over twice: 250 coins would end at 2250
        // and the line would be logged twice.
        frame();
        frame();
        EXPECT_EQ(money(), c.after);
        EXPECT_EQ(linesSaying(c.line), 1);
        EXPECT_EQ(engine.log.lines().size(), 1u) << "one line and nothing else";
    }
    EXPECT_EQ(interstitials.shownCount(), 0) << "a rewarded video has no fallback";
}

TEST_F(VidraAdsControllerTest, AVideoThatIsNotReadyIsSilentlyNotShown) {
    start();
    engine.store().setInt("Money", 70);
    finishInterstitialLoad(); // an interstitial is there, but a rewarded video never falls back to it
    video.clearCalls();
    VidraAdsController::instance(engine)->ShowRewardVideoAd("rewardedVideo");
    // Several frames pass so that a late payment or failure line would have time to appear before
    // the checks.
    for (int i = 0; i < 3; ++i)
        frame();
    // Asking for readiness is the only call: a video that is not ready is never told to show, so
    // no Failed result comes back and its log line stays absent.
    ASSERT_EQ(video.calls().size(), 1u);
    EXPECT_EQ(video.calls()[0].kind, Call::Kind::IsReady);
    EXPECT_EQ(video.shownCount(), 0);
    EXPECT_EQ(interstitials.shownCount(), 0);
    EXPECT_EQ(money(), 70);
    EXPECT_EQ(linesSaying("I swear this has never happened to me before"), 0);
}

TEST_F(VidraAdsControllerTest, FullScreenAdPrefersAReadyVideoOfTheDefaultPlacement) {
    start();
    finishInterstitialLoad();
    // Now both a video and a loaded interstitial are available, so what appears is the
    // controller's own choice.
    ads.setScriptedReady(true);
    video.clearCalls();
    VidraAdsController::instance(engine)->ShowVidraAd("");
    ASSERT_EQ(video.calls().size(), 2u);
    EXPECT_EQ(video.calls()[0].kind, Call::Kind::IsReady);
    EXPECT_FALSE(video.calls()[0].placement.has_value()) << "the empty text means the default placement";
    EXPECT_EQ(video.calls()[1].kind, Call::Kind::Show);
    EXPECT_FALSE(video.calls()[1].placement.has_value());
    EXPECT_FALSE(video.calls()[1].withOptions) << "a full-screen ad wants no result";
    EXPECT_EQ(ads.panel().kind(), AdPanel::Kind::RewardedVideo);
    frame();

    // The interstitial stays loaded and unasked.
    EXPECT_EQ(interstitials.shownCount(), 0);
    // Still the one from the start: a video that shows neither uses up the interstitial nor causes
    // a new one to be made.
    EXPECT_EQ(interstitials.createdCount(), 1);
    EXPECT_TRUE(Admob_Controler::instance(engine)->interstitial->isLoaded());

    // A named zone is asked about by its name.
    video.clearCalls();
    VidraAdsController::instance(engine)->ShowVidraAd("pause");
    // Only the readiness question is checked here; it must carry the zone's name instead of an
    // empty placement.
    EXPECT_EQ(video.calls()[0].placement, std::optional<std::string>("pause"));
}

TEST_F(VidraAdsControllerTest, FallbackShowsThenRequestsThenShowsTheNewInterstitial) {
    start();
    EXPECT_EQ(interstitials.loadCount(), 1) << "requested at the start";
    finishInterstitialLoad();
    // Holding the pointer keeps the first ad alive after the controller replaces it, so the later
    // comparison cannot be fooled by a new ad at the same address.
    std::shared_ptr<InterstitialAd> first = Admob_Controler::instance(engine)->interstitial;
    ASSERT_TRUE(first->isLoaded());

    // 1: no video is ready, so the loaded interstitial shows.
    VidraAdsController::instance(engine)->ShowVidraAd("");
    EXPECT_EQ(interstitials.shownCount(), 1);
    EXPECT_TRUE(ads.panel().showing());
    EXPECT_EQ(ads.panel().kind(), AdPanel::Kind::Interstitial);
    // Showing and requesting happen in separate calls. The count stays at 1 here and rises to 2
    // only when the next call finds the interstitial already used.
    EXPECT_EQ(interstitials.loadCount(), 1) << "nothing is requested after a show";
    frame();

    // 2: it has been shown, so nothing shows and a new one is requested.
    VidraAdsController::instance(engine)->ShowVidraAd("");
    EXPECT_EQ(interstitials.shownCount(), 1);
    // The frame before this call has closed the first ad's panel, so a panel showing now would
    // mean that the used ad was shown again.
    EXPECT_FALSE(ads.panel().showing());
    EXPECT_EQ(interstitials.loadCount(), 2);
    std::shared_ptr<InterstitialAd> second = Admob_Controler::instance(engine)->interstitial;
    EXPECT_NE(second, first);
    // The cast relies on the local service having made the ad; the last request is read through
    // that local type.
    EXPECT_FALSE(static_cast<LocalInterstitialAd&>(*second).lastRequest().hasTargeting());

    // 3: once the new one has loaded, it shows.
    finishInterstitialLoad();
    VidraAdsController::instance(engine)->ShowVidraAd("");
    EXPECT_EQ(interstitials.shownCount(), 2);
    // No third request and the same object as in step 2: the pending ad was left to finish loading
    // rather than replaced.
    EXPECT_EQ(interstitials.loadCount(), 2);
    EXPECT_EQ(Admob_Controler::instance(engine)->interstitial, second);
    EXPECT_EQ(video.shownCount(), 0);
}

TEST_F(VidraAdsControllerTest, TheFirstControllersSurviveAndLaterCopiesDestroyThemselves) {
    start();
    Ref<VidraAdsController> firstVideo = VidraAdsController::instance(engine);
    Ref<Admob_Controler> firstInterstitial = Admob_Controler::instance(engine);
    // Being in the kept scene is what lets the object outlive the scene changes below.
    EXPECT_EQ(&firstVideo->object().scene(), &engine.keptScene());
    // Counts over the whole test, as the recorded calls are never cleared here: 1 after the start,
    // 2 once the copy has come.
    const auto initialisations = [this] {
        return std::count_if(video.calls().begin(), video.calls().end(),
                             [](const Call& c) { return c.kind == Call::Kind::Initialize; });
    };
    ASSERT_EQ(initialisations(), 1);

    load(levelScene);
    frame();
    load(adsScene); // the first scene again: its copies meet the registered controllers
    // Checked before any frame has run, so the copy must have noticed the registered controller
    // while its scene was being put in place.
    EXPECT_EQ(linesSaying("Destroying"), 1);
    EXPECT_EQ(initialisations(), 2) << "the copy initialises the service before it goes";
    // Gives the copies time to be removed before the remaining controllers are counted.
    frame();
    frame();
    std::vector<VidraAdsController*> videos;
    std::vector<Admob_Controler*> fallbacks;
    engine.findAll(videos, true);
    engine.findAll(fallbacks, true);
    EXPECT_EQ(videos.size(), 1u);
    EXPECT_EQ(fallbacks.size(), 1u);
    // The counts alone would also pass if the copies had replaced the originals; comparing with
    // the saved references rules that out.
    EXPECT_EQ(VidraAdsController::instance(engine), firstVideo);
    EXPECT_EQ(Admob_Controler::instance(engine), firstInterstitial);
    EXPECT_EQ(engine.findObject("/Ads"), &firstVideo->object());
    EXPECT_EQ(linesSaying("Destroying"), 1);

    // The kept controllers still serve the game.
    engine.store().setInt("Money", 5);
    ads.setScriptedReady(true);
    VidraAdsController::instance(engine)->ShowRewardVideoAd("rewardedVideo");
    frame();
    // 5 + 1000, paid once; a second live controller paying as well would give 2005.
    EXPECT_EQ(money(), 1005);
}
