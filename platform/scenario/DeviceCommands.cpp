/*
 * Checks which addresses and screenshots the Device service was asked for, reading the request
 * lists it keeps. Only the latest matching request decides, and failure messages say what was
 * asked for instead.
 */
#include "platform/scenario/DeviceCommands.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scenario/ScenarioRunner.h"

#include <fmt/format.h>

using Args = ScenarioRunner::Args;

static void expectUrl(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const auto& opened = r.engine().service<Device>().openedUrls();
    // Must precede the call to back(), which is undefined on an empty list.
    if (opened.empty())
        throw ScenarioFailure(fmt::format("expected url \"{}\", got no address opened", a[0]));
    if (opened.back() != a[0])
        throw ScenarioFailure(fmt::format("expected url \"{}\", got \"{}\"", a[0], opened.back()));
}

static void expectScreenshot(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 3, 3);
    const int w = ScenarioRunner::parseInt(a[1]);
    const int h = ScenarioRunner::parseInt(a[2]);
    const auto& shots = r.engine().service<Device>().screenshots();
    // Goes from newest to oldest and stops at the first entry with this file name. If a file was
    // asked for at 100x50 and then at 200x100, expecting 100x50 fails although an older entry
    // fits.
    for (auto it = shots.rbegin(); it != shots.rend(); ++it) {
        if (it->file != a[0]) continue;
        if (it->width == w && it->height == h) return;
        throw ScenarioFailure(
            fmt::format("expected screenshot \"{}\" at {}x{}, got {}x{}", a[0], w, h, it->width, it->height));
    }
    std::string asked;
    // The first name gets just its quotes and later ones a comma before them, giving "a", "b".
    for (const ScreenshotRequest& s : shots)
        asked += (asked.empty() ? "\"" : ", \"") + s.file + "\"";
    throw ScenarioFailure(fmt::format("expected screenshot \"{}\" at {}x{}, got {}", a[0], w, h,
                                      asked.empty() ? std::string("no screenshot") : asked));
}

void registerDeviceCommands(ScenarioRunner& runner) {
    runner.addExpectation("url", "expect url \"ADDRESS\"", expectUrl);
    runner.addExpectation("screenshot", "expect screenshot \"FILE\" W H", expectScreenshot);
}
