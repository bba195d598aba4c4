/*
 * Scripts the ad services from scenario lines and checks what was asked of them. The ad command
 * sets the readiness or result that AdServices reports from then on, while expect ad reads the
 * call list and counters of its local services. A line that fits no form raises ScenarioError, and
 * a well-formed expectation that does not hold raises ScenarioFailure.
 */
#include "platform/scenario/AdCommands.h"

#include "platform/adservices/AdServices.h"
#include "platform/adservices/LocalInterstitialService.h"
#include "platform/adservices/LocalRewardedVideoService.h"
#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"

#include <algorithm>
#include <fmt/format.h>

using Args = ScenarioRunner::Args;

static void adCommand(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 2);
    AdServices& ads = r.engine().service<AdServices>();
    if (a.size() == 1 && (a[0] == "ready" || a[0] == "notready")) {
        ads.setScriptedReady(a[0] == "ready");
        return;
    }
    // Holds no value until showResultFromName succeeds; the && chain makes sure it is passed on
    // only in that case.
    ShowResult result;
    if (a.size() == 2 && a[0] == "result" && showResultFromName(a[1], result)) {
        ads.setScriptedResult(result);
        return;
    }
    throw ScenarioError("usage: ad ready|notready, or ad result failed|skipped|finished");
}

// "expect ad requested PLACEMENT": the placement that the last rewarded show asked for ("default" for the
// service's default placement, "" for the empty name).
static void expectAdRequested(AdServices& ads, const std::string& wanted) {
    const auto& calls = ads.localRewardedVideo().calls();
    // Searches from the newest call backwards, skipping calls of other kinds, so a later call that
    // is not a show does not hide the last show.
    auto show = std::find_if(calls.rbegin(), calls.rend(), [](const LocalRewardedVideoService::Call& c) {
        return c.kind == LocalRewardedVideoService::Call::Kind::Show;
    });
    if (show == calls.rend())
        throw ScenarioFailure(fmt::format("expected a rewarded show for \"{}\", got none", wanted));
    // Quotes keep a missing placement apart from a named one: no placement gives the bare word
    // default, an empty name gives a pair of quotes, and shop gives "shop". The wanted text is
    // built the same way, so the two compare directly.
    const std::string got = show->placement ? fmt::format("\"{}\"", *show->placement) : "default";
    const std::string want = wanted == "default" ? wanted : fmt::format("\"{}\"", wanted);
    if (got != want)
        throw ScenarioFailure(fmt::format("expected the last rewarded show for {}, got {}", want, got));
}

static void expectAd(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 2, 3);
    AdServices& ads = r.engine().service<AdServices>();
    // Handled before the counting forms because its last word is a name, which parseInt below must
    // not see.
    if (a.size() == 2 && a[0] == "requested") return expectAdRequested(ads, a[1]);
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
        throw ScenarioError(
            "usage: expect ad shown video|interstitial COUNT, expect ad loads COUNT, or expect ad "
            "requested PLACEMENT");
    }
    // COUNT is the last word in both remaining forms: the third after shown, the second after
    // loads.
    const int wanted = ScenarioRunner::parseInt(a.back());
    if (actual != wanted) throw ScenarioFailure(fmt::format("expected {}, got {}", what, actual));
}

void registerAdCommands(ScenarioRunner& runner) {
    runner.addCommand("ad", "ad ready|notready | ad result failed|skipped|finished", adCommand);
    runner.addExpectation(
        "ad",
        "expect ad shown video|interstitial COUNT | expect ad loads COUNT | expect ad requested PLACEMENT",
        expectAd);
}
