/*
 * Runs short scripts through a ScenarioRunner and checks both the result code and the text left in
 * the error stream. The device actions come first and are the same for each case, so a script only
 * looks back at what the device recorded.
 */
#include "platform/scenario/DeviceCommands.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(DeviceCommandsTest, UrlAndScreenshotAreExpectedFromScripts) {
    const struct {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"expect url \"https://example.org/b\"\nexpect screenshot \"ScreenShot-1280X720-0.png\" 3840 2160\n",
         ScenarioRunner::passed, ""},
        {"expect url \"https://example.org/a\"\n", ScenarioRunner::failed,
         "expected url \"https://example.org/a\", got \"https://example.org/b\""},
        {"expect screenshot \"ScreenShot-1280X720-0.png\" 1280 720\n", ScenarioRunner::failed,
         "got 3840x2160"},
        {"expect screenshot \"other.png\" 1 1\n", ScenarioRunner::failed,
         "got \"ScreenShot-1280X720-0.png\""},
        {"expect screenshot \"x.png\" wide 1\n", ScenarioRunner::broken, ""},
    };
    for (const auto& c : cases) {
        TestEngine engine;
        ScenarioRunner runner(engine);
        registerDeviceCommands(runner);
        Device& device = engine.service<Device>();
        device.openUrl("https://example.org/a");
        device.openUrl("https://example.org/b");
        // This address is refused and not recorded, so the last URL a script can see is still the
        // one ending in /b.
        device.openUrl("file:///etc/passwd");
        // Super size 3 turns 1280x720 into 3840x2160.
        device.captureScreenshot("ScreenShot-1280X720-0.png", 3);
        std::ostringstream err;
        EXPECT_EQ(runner.runText(c.script, "device.scn", err), c.code) << c.script << err.str();
        // An empty message is found at position 0 of any text, so those rows check the code alone.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}
