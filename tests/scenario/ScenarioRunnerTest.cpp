/*
 * Covers the script language from splitting a line into tokens up to running whole scripts against
 * a live engine. Most tests send text through the fixture's run(), then compare the exit code, the
 * exact message in err and the state of the probe, the store or the clock. The runner is kept for
 * the whole test, so its frame count, time step and place in the log carry over from one run() to
 * the next, and several tests depend on that. err also keeps growing unless a test empties it.
 */
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"

// A behaviour with one field and one operation of every kind the runner handles.
struct RunnerProbe : Behaviour {
    float speed = 1.0f;
    int count = 0;
    bool on = false;
    std::string text = "idle";
    glm::vec3 offset{0.0f};
    Ref<SceneObject> target;
    Ref<RunnerProbe> partner;

    void describe(Describer& d) override {
        // These names are the ones scripts write after the type, as in RunnerProbe.speed. Their
        // order matters too: the message for an unknown field lists them starting with speed and
        // count.
        d.field("speed", speed);
        d.field("count", count);
        d.field("on", on);
        d.field("text", text);
        d.field("offset", offset);
        d.field("target", target);
        d.field("partner", partner);
        // The operations take an int, a float, a bool, a string, an object or nothing, so that
        // call has to convert its text argument in different ways.
        d.operation("Add", &RunnerProbe::Add);
        d.operation("Scale", &RunnerProbe::Scale);
        d.operation("Toggle", &RunnerProbe::Toggle);
        d.operation("Say", &RunnerProbe::Say);
        d.operation("Aim", &RunnerProbe::Aim);
        d.operation("Ping", &RunnerProbe::Ping);
        d.operation("PingLater", &RunnerProbe::PingLater);
        d.operation("Retire", &RunnerProbe::Retire);
    }
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
    void Toggle(bool b) { on = b; }
    // Writes to the log so that a script can see the call through expect log.
    void Say(const std::string& line) { logInfo(line); }
    void Aim(SceneObject* o) { target = o; }
    void Ping() { logInfo("ping"); }
    // Asks for Ping by its described name after one second of game time, so it does not come due
    // while the time scale is 0.
    void PingLater() { callLater("Ping", 1.0f); }
    // Destroys the object that carries this probe, and the child Lamp goes with it. The fixture's
    // probe pointer must not be used after that.
    void Retire() { engine().destroy(object()); }
};

struct ScenarioRunnerTest : ::testing::Test {
    TestEngine engine;
    // Declared after engine, so it is built once the engine exists and is destroyed before it.
    ScenarioRunner runner{engine};
    std::ostringstream err;
    // Not owned: the component belongs to the Buoy object in the engine.
    RunnerProbe* probe = nullptr;

    // /Buoy (RunnerProbe) with a child /Buoy/Lamp, and an inactive /Shed/Lamp.
    ScenarioRunnerTest() {
        // Comes before any script runs, since set, call and expect field look the type up by this
        // name.
        engine.registry.add<RunnerProbe>("RunnerProbe");
        SceneObject& buoy = engine.createObject("Buoy");
        probe = &buoy.add<RunnerProbe>();
        engine.createObject("Lamp", &buoy);
        SceneObject& shed = engine.createObject("Shed");
        engine.createObject("Lamp", &shed);
        // Switches off the parent, not its Lamp, so /Shed/Lamp is inactive through its ancestor.
        // This leaves one active object named Lamp, the one under the buoy.
        shed.setActive(false);
    }
    // Appends to err without emptying it, so a test that compares the whole text after an earlier
    // message must clear it first.
    int run(const std::string& script) { return runner.runText(script, "s.scn", err); }
};

TEST(ScenarioTokens, QuotesEscapesAndComments) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // A # opens a comment at the start of a token but is an ordinary character inside one, as in
    // Key#1. A trailing carriage return counts as white space, so scripts with Windows line ends
    // work. Quotes in the middle of a bare token stay as they are, which lets JSON be written
    // without escapes.
    const Case cases[] = {
        {"", {}},
        {"   # only a comment", {}},
        {"frame 10", {"frame", "10"}},
        {"  store\t\"Zamda CX-5\"  1 \r", {"store", "Zamda CX-5", "1"}},
        {R"(expect text Sign "say \"hi\" \\ bye")", {"expect", "text", "Sign", R"(say "hi" \ bye)"}},
        {R"(expect text Sign "")", {"expect", "text", "Sign", ""}},
        {"store Money 5 # a comment", {"store", "Money", "5"}},
        {R"(expect log "# not a comment")", {"expect", "log", "# not a comment"}},
        {"store Key#1 5", {"store", "Key#1", "5"}},
        {R"(set X T.ref {"object":"Buoy"})", {"set", "X", "T.ref", R"({"object":"Buoy"})"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScenarioRunner::tokenize(c.line), c.tokens) << c.line;

    // An unclosed quote, an escape other than the quote and backslash accepted above, and text
    // stuck to a closing quote. In the raw string, \n is a backslash and a letter, not a line
    // break.
    const char* broken[] = {R"(expect log "open)", R"(expect log "a\n")", R"(set X T.f "a"b)"};
    for (const char* line : broken)
        EXPECT_THROW(ScenarioRunner::tokenize(line), ScenarioError) << line;
}

TEST_F(ScenarioRunnerTest, FailedExpectationNamesFileAndLineAndStopsTheScript) {
    const int code = run("# money\nstore Money 5\n\nexpect store Money 6\nstore Money 7\n");
    EXPECT_EQ(code, ScenarioRunner::failed);
    EXPECT_EQ(err.str(), "s.scn:4: expected store \"Money\" = 6, got 5\n");
    // Still 5 and not 7: the line after the failed expectation did not run.
    EXPECT_EQ(engine.store().getInt("Money"), 5);
}

TEST_F(ScenarioRunnerTest, PassingScriptCountsItsExpectationsAndFrames) {
    // The key Never was not stored, and a missing key reads as 0.
    EXPECT_EQ(run("store \"Zamda CX-5\" 1\nframe 3\nexpect store \"Zamda CX-5\" 1\nexpect store Never 0\n"),
              ScenarioRunner::passed);
    EXPECT_EQ(err.str(), "");
    // The two expect lines count; the store and frame lines do not.
    EXPECT_EQ(runner.expectationsChecked(), 2);
    EXPECT_EQ(runner.framesRun(), 3);
}

TEST_F(ScenarioRunnerTest, MalformedLinesStopTheScriptWithAReason) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The messages are checked in part, but far enough to show the cause. 3000000000 is a whole
    // number yet exceeds the 32-bit maximum of 2147483647, so it gets a different message from
    // "lots". Lamp without a path means the active /Buoy/Lamp, which is why the message shows that
    // path.
    const Case cases[] = {
        {"jump 3", "unknown command \"jump\""},
        {"expect colour Buoy red", "unknown command \"expect colour\""},
        {"expect", "expect what? one of: absent, active,"},
        {"store Money", "wrong number of arguments (1); usage: store KEY VALUE"},
        {"store Money lots", "\"lots\" is not a whole number"},
        {"store Money 3000000000", "lies outside"},
        {"frame -1", "cannot be negative"},
        {"dt 0", "above 0"},
        {"wait soon", "\"soon\" is not a number"},
        {"set Nobody RunnerProbe.speed 1", "no object named \"Nobody\""},
        {"set /Buoy/Nobody RunnerProbe.speed 1", "no object at \"/Buoy/Nobody\""},
        {"set Buoy speed 1", "should be TYPE.MEMBER"},
        {"set Buoy Missing.speed 1", "no component type is registered as \"Missing\""},
        {"set Lamp RunnerProbe.speed 1", "/Buoy/Lamp has no RunnerProbe (it has no components)"},
        {"set Buoy RunnerProbe.nope 1", "RunnerProbe has no field \"nope\" (its fields: speed, count,"},
        {"set Buoy RunnerProbe.count 2.5", "/Buoy RunnerProbe.count: expected an integer"},
        {"set Buoy RunnerProbe.target Nobody", "no object named \"Nobody\""},
        {"call Buoy RunnerProbe.Jump", "RunnerProbe has no operation \"Jump\""},
        {"call Buoy RunnerProbe.Add", "RunnerProbe.Add takes an argument (int)"},
        {"call Buoy RunnerProbe.Ping 3", "RunnerProbe.Ping takes no argument"},
        {"call Buoy RunnerProbe.Toggle yes", "\"yes\" is neither true nor false"},
        {"expect text Lamp \"x\"", "/Buoy/Lamp has no component with a text field"},
        {"timescale -1", "refused"},
    };
    for (const Case& c : cases) {
        err.str("");
        // The bad line is put second, between two good ones. The prefix then proves that the line
        // number is counted, and the store line after it would leave a trace if the script went
        // on.
        EXPECT_EQ(run(std::string("frame\n") + c.line + "\nstore Reached 1\n"), ScenarioRunner::broken)
            << c.line;
        // rfind with position 0 can match at the very start only, so nothing may be written before
        // this prefix.
        EXPECT_EQ(err.str().rfind("s.scn:2: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.line << "\n" << err.str();
        // Reads 0 because the key was never written.
        EXPECT_EQ(engine.store().getInt("Reached"), 0) << c.line;
    }
}

TEST_F(ScenarioRunnerTest, ExpectLogMatchesOnlyAfterThePreviousMatch) {
    // The log holds a, b, a. Matching b moves the search past the second line, so the next check
    // finds the third line and not the first.
    EXPECT_EQ(run("call Buoy RunnerProbe.Say a\ncall Buoy RunnerProbe.Say b\ncall Buoy RunnerProbe.Say a\n"
                  "expect log b\nexpect log a\n"),
              ScenarioRunner::passed)
        << err.str();
    // "b" was matched already and "a" after it too: neither can match again.
    EXPECT_EQ(run("expect log a\n"), ScenarioRunner::failed);
    // The note in brackets tells a line that came too early from one that was never written.
    EXPECT_EQ(err.str(),
              "s.scn:1: expected log line \"a\" after the line that the previous expect log matched, "
              "got no line after it (it was written before)\n");
    err.str("");
    // The line c is new, so the message can show what was logged instead of d.
    EXPECT_EQ(run("call Buoy RunnerProbe.Say c\nexpect log d\n"), ScenarioRunner::failed);
    EXPECT_NE(err.str().find("s.scn:2: expected log line \"d\" after the line that the previous expect log "
                             "matched, got \"c\""),
              std::string::npos)
        << err.str();
}

TEST_F(ScenarioRunnerTest, WaitRunsOnUnscaledTimeWhileTheGameIsFrozen) {
    // Were wait to count game time, this script would never end, because a time scale of 0 keeps
    // that clock still.
    EXPECT_EQ(run("timescale 0\ncall Buoy RunnerProbe.PingLater\nwait 2\nexpect timescale 0\n"),
              ScenarioRunner::passed)
        << err.str();
    // Two seconds at the starting step of 1/60 second make 120 frames.
    EXPECT_EQ(runner.framesRun(), 120);
    // Many small steps are added up, so a little rounding is allowed here. Game time gained
    // nothing and can be compared exactly with 0.
    EXPECT_NEAR(engine.clock.unscaledTime(), 2.0, 1e-3);
    EXPECT_EQ(engine.clock.time(), 0.0);
    // The delayed call needs one second of game time and has had none, though two real seconds
    // were stepped through.
    EXPECT_EQ(run("expect log ping\n"), ScenarioRunner::failed);

    err.str("");
    // Scaled time starts moving again: 0.9 s later the call is still due, at 1 s it fires.
    EXPECT_EQ(run("timescale 1\ndt 0.1\nwait 0.85\nexpect log ping\n"), ScenarioRunner::failed) << err.str();
    // The count runs on from the first script: 120 + 9 = 129.
    EXPECT_EQ(runner.framesRun(), 129);
    // The step of 0.1 is still in force from the previous script, so this wait is one frame and
    // brings game time to the full second. wait 0 adds no frame, hence 130 below.
    EXPECT_EQ(run("wait 0.1\nexpect log ping\nwait 0\n"), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(runner.framesRun(), 130);
}

TEST_F(ScenarioRunnerTest, ExpectTimescaleTellsTheFreezeScalesApart) {
    // The allowed difference has to shrink with the value. 1.00001e-7 is off by one part in
    // 100,000 and passes, but a fixed margin such as 0.0001 would also take 1e-7 for 0, and the
    // next check needs those to differ.
    EXPECT_EQ(run("timescale 1e-7\nexpect timescale 1e-7\nexpect timescale 1.00001e-7\n"),
              ScenarioRunner::passed)
        << err.str();
    EXPECT_EQ(run("expect timescale 0\n"), ScenarioRunner::failed);
    EXPECT_EQ(err.str(), "s.scn:1: expected time scale 0, got 1e-07\n");
}

TEST_F(ScenarioRunnerTest, SetAndExpectFieldGoThroughTheDescription) {
    // Without a tolerance argument a small difference is still allowed: 2.50005 passes against
    // 2.5, while 2.5002 fails further down. A tolerance given at the end replaces that, so 2.6
    // with 0.2 passes. The text field accepts 42 as text although it looks like a number, because
    // the field's type decides how the argument is read.
    EXPECT_EQ(run("set Buoy RunnerProbe.speed 2.5\n"
                  "expect field Buoy RunnerProbe.speed 2.50005\n"
                  "expect field Buoy RunnerProbe.speed 2.6 0.2\n"
                  "set Buoy RunnerProbe.offset [1,2,3]\n"
                  "expect field Buoy RunnerProbe.offset [1,2,3.00002]\n"
                  "set Buoy RunnerProbe.text \"42\"\n"
                  "expect field Buoy RunnerProbe.text 42\n"
                  "expect text Buoy \"42\"\n"
                  "set Buoy RunnerProbe.target /Shed/Lamp\n"
                  "expect field Buoy RunnerProbe.target /Shed/Lamp\n"
                  "set Buoy RunnerProbe.partner {\"object\":\"Buoy\",\"component\":\"RunnerProbe\"}\n"
                  "set Buoy RunnerProbe.on true\n"
                  "expect field Buoy RunnerProbe.on true\n"),
              ScenarioRunner::passed)
        << err.str();
    // Read straight from the component, so that set and expect field cannot agree with each other
    // while both miss the real member.
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->text, "42");
    EXPECT_EQ(probe->target.get(), engine.findObject("/Shed/Lamp"));
    EXPECT_EQ(probe->partner.get(), probe);

    struct Case {
        const char* line;
        const char* message;
    };
    // These use the values left by the script above, so they must run after it. Object references
    // are shown as a quoted path, and an unset one as null.
    const Case failures[] = {
        {"expect field Buoy RunnerProbe.speed 2.5002", "expected /Buoy RunnerProbe.speed = 2.5002, got 2.5"},
        {"expect field Buoy RunnerProbe.offset [1,2,4]",
         "expected /Buoy RunnerProbe.offset = [1, 2, 4], got [1, 2, 3]"},
        {"expect field Buoy RunnerProbe.target null",
         "expected /Buoy RunnerProbe.target = null, got \"/Shed/Lamp\""},
        {"expect text Buoy \"41\"", "expected text \"41\" on /Buoy, got \"42\""},
    };
    for (const Case& c : failures) {
        err.str("");
        EXPECT_EQ(run(c.line), ScenarioRunner::failed) << c.line;
        EXPECT_EQ(err.str(), std::string("s.scn:1: ") + c.message + "\n");
    }
}

TEST_F(ScenarioRunnerTest, CallPassesTheArgumentTheOperationTakes) {
    // The argument is read according to the operation's parameter. Calls add up on the same probe:
    // count goes 0, 3, 2, and speed goes 1, 1.5, 3, which the checks below expect.
    EXPECT_EQ(run("call Buoy RunnerProbe.Add 3\n"
                  "call /Buoy RunnerProbe.Add -1\n"
                  "call Buoy RunnerProbe.Scale 1.5\n"
                  "call Buoy RunnerProbe.Scale 2\n"
                  "call Buoy RunnerProbe.Toggle true\n"
                  "call Buoy RunnerProbe.Say \"hello there\"\n"
                  "call Buoy RunnerProbe.Aim /Buoy/Lamp\n"
                  "expect log \"hello there\"\n"),
              ScenarioRunner::passed)
        << err.str();
    EXPECT_EQ(probe->count, 2);
    EXPECT_FLOAT_EQ(probe->speed, 3.0f);
    EXPECT_TRUE(probe->on);
    EXPECT_EQ(probe->target.get(), engine.findObject("/Buoy/Lamp"));
}

TEST_F(ScenarioRunnerTest, ObjectsByPathOrNameActiveAndAbsent) {
    // "Lamp" by name is the active one under the buoy; an inactive object is still found by its own name.
    EXPECT_EQ(run("expect active Lamp true\n"
                  "expect active /Shed/Lamp false\n"
                  "expect active Shed false\n"
                  "activate Shed true\n"
                  "expect active /Shed/Lamp true\n"
                  "move Shed 1 2 3 90\n"
                  "expect position /Shed/Lamp 1 2 3\n"
                  "expect exists Buoy\n"
                  "call Buoy RunnerProbe.Retire\n"
                  "expect absent Buoy\n"
                  "expect absent /Buoy/Lamp\n"
                  "expect exists Lamp\n"),
              ScenarioRunner::passed)
        << err.str();
    EXPECT_NEAR(engine.findObject("Shed")->transform.eulerAngles().y, 90.0f, 1e-3f);

    struct Case {
        const char* line;
        const char* message;
    };
    // Order matters here as well: the first case switches Shed off, and the third expects to see
    // it reported as inactive. The second relies on the buoy having been retired above, and the
    // fourth on the earlier move.
    const Case failures[] = {
        {"activate Shed false\nexpect active Lamp true",
         "s.scn:2: expected /Shed/Lamp active true, got false "
         "(an ancestor is inactive)"},
        {"expect exists Buoy", "s.scn:1: expected Buoy to exist, got none"},
        {"expect absent Shed", "s.scn:1: expected Shed absent, got /Shed (inactive)"},
        {"expect position Shed 1 2 4", "s.scn:1: expected /Shed at (1, 2, 4), got (1, 2, 3)"},
    };
    for (const Case& c : failures) {
        err.str("");
        EXPECT_EQ(run(c.line), ScenarioRunner::failed) << c.line;
        EXPECT_EQ(err.str(), std::string(c.message) + "\n");
    }
}

TEST_F(ScenarioRunnerTest, ExpectSceneByIndexOrName) {
    // The scene has both a name and an index, so that a script may use either; the failure message
    // below shows both.
    engine.replaceScene(engine.makeScene("Harbour", 7));
    EXPECT_EQ(run("expect scene 7\nexpect scene Harbour\n"), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(run("expect scene MainMenu\n"), ScenarioRunner::failed);
    EXPECT_EQ(err.str(), "s.scn:1: expected scene \"MainMenu\", got \"Harbour\" (index 7)\n");
}

TEST_F(ScenarioRunnerTest, NewCommandIsOneFunctionAndWarningsReachTheErrorStream) {
    // The arguments do not include the command's own name, so a[0] is the text to log. requireArgs
    // must come first, since with no argument a[0] would read past the end of the list.
    runner.addCommand("warn", "warn TEXT", [](ScenarioRunner& r, const ScenarioRunner::Args& a) {
        r.requireArgs(a, 1, 1);
        r.engine().log.warning(a[0]);
    });
    EXPECT_EQ(run("warn \"low tide\"\nwarn\n"), ScenarioRunner::broken);
    EXPECT_EQ(err.str(), "warning: low tide\ns.scn:2: wrong number of arguments (0); usage: warn TEXT\n");
}

TEST_F(ScenarioRunnerTest, MissingScriptFileIsReported) {
    // A missing file gives broken rather than failed, because no expectation was ever tested.
    EXPECT_EQ(runner.runFile("/nonexistent/x.scn", err), ScenarioRunner::broken);
    EXPECT_NE(err.str().find("/nonexistent/x.scn: cannot read the script"), std::string::npos) << err.str();
}
