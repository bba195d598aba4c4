/*
 * Runs short scripts through the scenario runner to test its key and tilt commands. A behaviour
 * counts the frames in which Escape goes down, which is the key that the script calls "back".
 */
#include "platform/scenario/InputCommands.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {
struct EscapeCounter : Behaviour {
    int downs = 0;
    void onFrame() override { downs += engine().service<Input>().keyDown(Key::Escape); }
};
} // namespace

TEST(InputCommandsTest, KeyGoesDownInTheNextFrameAndTiltIsSet) {
    TestEngine engine;
    ScenarioRunner runner(engine);
    registerInputCommands(runner);
    EscapeCounter& counter = engine.createObject("Counter").add<EscapeCounter>();
    std::ostringstream err;
    ASSERT_EQ(runner.runText("key back\nframe 3\ntilt 0.5\nframe\ntilt 0.1 -1 0.2\nframe\n", "keys.scn", err),
              ScenarioRunner::passed)
        << err.str();
    EXPECT_EQ(counter.downs, 1);
    EXPECT_EQ(engine.service<Input>().tilt(), glm::vec3(0.1f, -1.0f, 0.2f));

    // An unknown key, a missing key, two tilt values instead of one or three, and a word for a
    // number must each break the script.
    for (const char* bad : {"key Hyper\n", "key\n", "tilt 1 2\n", "tilt sideways\n"}) {
        std::ostringstream e;
        EXPECT_EQ(runner.runText(bad, "bad.scn", e), ScenarioRunner::broken) << bad;
    }
}
