// Scripts that cannot be read, lines that would never end, and values that nest without end: each is a
// broken script (exit code 2) with a message, never a pass, a hang or a crash.
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"

namespace {
// Offers a single number and a list of vectors, so that nested and oversized values are tried
// against both a plain field and a list field.
struct HostileProbe : Behaviour {
    float speed = 1.0f;
    std::vector<glm::vec3> path;
    void describe(Describer& d) override {
        d.field("speed", speed);
        d.field("path", path);
    }
};

/** Runs `script` on a fresh engine with a /Buoy carrying a HostileProbe; the exit code and messages. */
int runScript(const std::string& script, std::string& messages) {
    TestEngine engine;
    // Registered by name because the scripts write HostileProbe.speed and HostileProbe.path, and
    // the runner must find the component from that text.
    engine.registry.add<HostileProbe>("HostileProbe");
    engine.createObject("Buoy").add<HostileProbe>();
    ScenarioRunner runner(engine);
    std::ostringstream err;
    const int code = runner.runText(script, "hostile.scn", err);
    // Copied out through the reference because the stream ends with this function. The tests below
    // pass the child's report here, which is how the messages reach the parent.
    messages = err.str();
    return code;
}

// Builds balanced brackets around `inner`: nested(2, "1") gives [[1]]. The text is well formed at
// any depth, so a refusal is about the nesting and not about a missing bracket.
std::string nested(std::size_t depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}
} // namespace

TEST(ScenarioRunnerHostileTest, FolderOrUnreadableFileIsABrokenScript) {
    StoreTestFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {folder.path(), "it is a folder"},
        {"/proc/self/mem", "cannot read the script"}, // opens, but reading it fails
        {folder.file("missing.scn"), "No such file"},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        // A new engine and runner for each path, so the count of checked expectations below
        // belongs to this path alone.
        TestEngine engine;
        ScenarioRunner runner(engine);
        std::ostringstream err;
        EXPECT_EQ(runner.runFile(path, err), ScenarioRunner::broken);
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
        // A script that could not be read must not look as if it had checked something.
        EXPECT_EQ(runner.expectationsChecked(), 0);
    }
}

TEST(ScenarioRunnerHostileTest, LinesBeyondTheFrameCapAreBrokenBeforeAnyFrameRuns) {
    struct Case {
        const char* script;
        int code;
        const char* message; // "" for a pass
    };
    // The cap is on frames, not on seconds, so a wait is measured by its length divided by dt.
    // With dt 0.0000001, waiting 2 seconds needs 20,000,000 frames and is refused, while dt 0.001
    // and 100 seconds needs 100,000 and passes. 10000001 is one frame over the limit. A wait of
    // 1e30 gives a count that no integer type can hold, so it has to be compared before it is
    // converted.
    const Case cases[] = {
        {"frame 2147483647\n", ScenarioRunner::broken, "a line runs at most 10000000"},
        {"frame 10000001\n", ScenarioRunner::broken, "a line runs at most 10000000"},
        {"wait 1e30\n", ScenarioRunner::broken, "a line runs at most 10000000"},
        {"dt 1e-30\nwait 1\n", ScenarioRunner::broken, "a line runs at most 10000000"},
        {"dt 0.0000001\nwait 2\n", ScenarioRunner::broken, "a line runs at most 10000000"},
        {"frame 100\nwait 1\nframe\n", ScenarioRunner::passed, ""},
        {"dt 0.001\nwait 100\n", ScenarioRunner::passed, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // In a child: before the cap, these lines ran effectively forever.
        const ChildOutcome run = runInChild(
            [&](std::string& report) {
                const int code = runScript(c.script, report);
                return code;
            },
            20.0);
        // The exit code travels as the child's own, so a child that crashes or is stopped does not
        // count as a broken script.
        EXPECT_TRUE(run.exitedWith(c.code)) << run.describe();
        EXPECT_NE(run.report.find(c.message), std::string::npos) << run.report;
    }
}

TEST(ScenarioRunnerHostileTest, ValuesNestedBeyondTheLimitAreRefused) {
    struct Case {
        std::string line;
        int code;
        const char* message;
    };
    // The limit is tried from both sides: 65 levels are refused for their depth, while 64 are let
    // through and fail later because the field wants a number. 100000 levels would strain a parser
    // that calls itself once per level. 1e39 is a valid double but lies above the largest float,
    // about 3.4e38, and the path case puts it in the last place of the second vector so that
    // checking the first element alone is not enough.
    const Case cases[] = {
        {"set Buoy HostileProbe.speed " + nested(100000, "1"), ScenarioRunner::broken,
         "nests deeper than 64"},
        {"set Buoy HostileProbe.path " + nested(65, ""), ScenarioRunner::broken, "nests deeper than 64"},
        {"expect field Buoy HostileProbe.speed " + nested(100000, "1"), ScenarioRunner::broken,
         "nests deeper than 64"},
        {"set Buoy HostileProbe.speed " + nested(64, "1"), ScenarioRunner::broken, "expected a number"},
        {"set Buoy HostileProbe.speed 1e39", ScenarioRunner::broken, "does not fit a float"},
        {"set Buoy HostileProbe.path [[1,2,3],[4,5,1e39]]", ScenarioRunner::broken, "does not fit a float"},
        {"set Buoy HostileProbe.path [[1,2,3]]\nexpect field Buoy HostileProbe.path [[1,2,3]]",
         ScenarioRunner::passed, ""},
    };
    for (const Case& c : cases) {
        // Cut short because the deepest lines hold more than 200,000 characters, which would bury
        // the rest of the test output.
        SCOPED_TRACE(c.line.substr(0, 60));
        // Run in a child so that a stack overflow would fail this one case and leave the test
        // program running.
        const ChildOutcome run = runInChild([&](std::string& report) { return runScript(c.line, report); });
        EXPECT_TRUE(run.exitedWith(c.code)) << run.describe().substr(0, 300);
        EXPECT_NE(run.report.find(c.message), std::string::npos) << run.report.substr(0, 300);
    }
}
