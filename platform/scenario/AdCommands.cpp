#include "platform/scenario/AdCommands.h"

#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalInterstitialService.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/runtime/Engine.h"
#include "platform/scenario/ScenarioRunner.h"

#include <fmt/format.h>

using Args = ScenarioRunner::Args;

static void adCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 2);
    AdServices& ads = r.engine().service<AdServices>();
    if (a.size() == 1 && (a[0] == "ready" || a[0] == "notready")) {
        ads.setScriptedReady(a[0] == "ready");
        return;
    }
    ShowResult result;
    if (a.size() == 2 && a[0] == "result" && showResultFromName(a[1], result)) {
        ads.setScriptedResult(result);
        return;
    }
    throw ScenarioError("usage: ad ready|notready, or ad result failed|skipped|finished");
}

static void expectAd(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 3);
    AdServices& ads = r.engine().service<AdServices>();
    int actual = 0;
    std::string what;
    if (a.size() == 3 && a[0] == "shown" && (a[1] == "video" || a[1] == "interstitial")) {
        actual =
            a[1] == "video" ? ads.localRewardedVideo().shownCount() : ads.localInterstitial().shownCount();
        what = fmt::format("{} {} ads shown", a[2], a[1]);
    } else if (a.size() == 2 && a[0] == "loads") {
        actual = ads.localInterstitial().loadCount();
        what = fmt::format("{} interstitial loads", a[1]);
    } else {
        throw ScenarioError("usage: expect ad shown video|interstitial COUNT, or expect ad loads COUNT");
    }
    const int wanted = ScenarioRunner::parseInt(a.back());
    if (actual != wanted) throw ScenarioFailure(fmt::format("expected {}, got {}", what, actual));
}

void registerAdCommands(ScenarioRunner& runner) {
    runner.addCommand("ad", "ad ready|notready | ad result failed|skipped|finished", adCommand);
    runner.addExpectation("ad", "expect ad shown video|interstitial COUNT | expect ad loads COUNT", expectAd);
}
