/*
 * Adds the scenario command that sets what scripted ads answer. Each valid form stores its value
 * in AdServices and returns, so whatever is left ends in the usage error.
 */
#include "platform/adservices/AdCommands.h"

#include "platform/adservices/AdServices.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/ScenarioRunner.h"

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
    // The size test has to come first, as a[1] exists just with two arguments. An unknown result
    // name fails here and changes nothing.
    if (a.size() == 2 && a[0] == "result" && showResultFromName(a[1], result)) {
        ads.setScriptedResult(result);
        return;
    }
    throw ScenarioError("usage: ad ready|notready, or ad result failed|skipped|finished");
}

void registerAdCommands(ScenarioRunner& runner) {
    runner.addCommand("ad", "ad ready|notready | ad result failed|skipped|finished", adCommand);
}
