/*
 * Steps an engine by hand, one frame at a time with chosen lengths of real time, and checks what
 * its clock makes of delayed calls, routines, physics steps and time readings. The fixture
 * attaches a Timed behaviour to an object before each test, and that behaviour counts the calls
 * and resumes the clock gives it. No test sleeps: the length handed to runFrame stands for the
 * time gone by, so a wait of millions of seconds costs no more than a short one.
 */
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
struct Timed : Behaviour {
    int calls = 0;
    std::vector<double> resumedAt; // scaled time at each resume of the routine
    int frames = 0;
    void Ping() { ++calls; }
    // callLater finds Ping by its name, so it has to be declared here as an operation.
    void describe(Describer& d) override { d.operation("Ping", &Timed::Ping); }

    Routine waitTwice(float s) {
        co_await seconds(s);
        resumedAt.push_back(time().time());
        co_await seconds(s);
        resumedAt.push_back(time().time());
    }
    // Counts before it suspends, so the count is already 1 when startRoutine returns and is n + 1
    // after n more frames.
    Routine everyFrame() {
        for (;;) {
            ++frames;
            co_await nextFrame();
        }
    }
};

struct ClockTest : ::testing::Test {
    TestEngine engine;
    Timed* timed = nullptr;
    void SetUp() override {
        engine.registry.add<Timed>("Timed");
        timed = &engine.createObject("t").add<Timed>();
    }
    // Runs frames of `dt` real seconds until `real` seconds have passed; returns the frame count.
    int run(double real, float dt) {
        int n = 0;
        // The half frame of slack keeps rounding in the summed time from adding or losing a frame.
        // For 59/60 s in frames of 1/60 s the loop still runs at t = 58/60 and stops at t = 59/60,
        // which makes 59 frames.
        for (double t = 0; t + dt * 0.5 < real; t += dt, ++n)
            engine.runFrame(dt);
        return n;
    }
};
} // namespace

TEST_F(ClockTest, DelayedCallFiresInTheFirstFrameItsDelayHasPassed) {
    timed->callLater("Ping", 1.0f);
    run(59.0 / 60.0, 1.0f / 60);
    EXPECT_EQ(timed->calls, 0);
    engine.runFrame(1.0f / 60); // 60 frames of 1/60 s: exactly one second
    EXPECT_EQ(timed->calls, 1);
    // Two more seconds would show a call that repeats; the count has to stay at 1.
    run(2.0, 1.0f / 60);
    EXPECT_EQ(timed->calls, 1);
}

TEST_F(ClockTest, WaitsStretchUnderTinyScaleAndStopAtZero) {
    struct Case {
        float scale;
        float frame;      // real seconds per frame
        int framesToFire; // -1: never within 1000 frames
    };
    // Under 1e-7 a one-second wait takes ten million real seconds: 1000 frames of 10000 s.
    const Case cases[] = {{1.0f, 0.01f, 100}, {1e-7f, 10000.0f, 1000}, {0.0f, 1000.0f, -1}};
    // In the second row a frame adds 10000 * 1e-7 = 0.001 scaled seconds, so the one-second wait
    // ends at frame 1000, the last one the loop allows.
    for (const Case& c : cases) {
        TestEngine e;
        Timed& t = e.createObject("t").add<Timed>();
        e.clock.setTimeScale(c.scale);
        t.callLater("Ping", 1.0f);
        t.startRoutine(t.waitTwice(1.0f));
        int fired = -1;
        for (int i = 1; i <= 1000 && fired < 0; ++i) {
            e.runFrame(c.frame);
            if (t.calls > 0) fired = i;
        }
        EXPECT_EQ(fired, c.framesToFire) << "scale " << c.scale;
        // The loop ends on the frame that fired, when the routine has finished its first wait and
        // is still in its second: one resume, not two.
        EXPECT_EQ(t.resumedAt.size(), fired > 0 ? 1u : 0u) << "scale " << c.scale;
        EXPECT_EQ(e.clock.pendingCallCount(), fired > 0 ? 0u : 1u);
    }
}

TEST_F(ClockTest, FrameWaitsResumeEveryFrameAndRoutinesStopWithTheirObject) {
    timed->startRoutine(timed->everyFrame());
    EXPECT_EQ(timed->frames, 1); // the first step runs at once
    engine.clock.setTimeScale(0.0f);
    engine.runFrame(0.016f);
    engine.runFrame(0.016f);
    // One step at the start plus one for each of the two frames: waiting for the next frame does
    // not depend on scaled time, which stands still here.
    EXPECT_EQ(timed->frames, 3);
    timed->object().setActive(false); // deactivation ends routines
    timed->object().setActive(true);
    engine.runFrame(0.016f);
    // Activating the object again does not bring the routine back, so the count stays where it
    // was.
    EXPECT_EQ(timed->frames, 3);
    EXPECT_EQ(engine.clock.routineCount(), 0u);
}

TEST_F(ClockTest, DestroyDropsCallsAndRoutines) {
    timed->callLater("Ping", 0.5f);
    timed->startRoutine(timed->waitTwice(0.5f));
    engine.destroy(timed->object());
    // Two seconds are well past both half-second waits, so anything left behind would have come
    // due.
    run(2.0, 0.1f);
    EXPECT_EQ(engine.clock.pendingCallCount(), 0u);
    EXPECT_EQ(engine.clock.routineCount(), 0u);
}

TEST_F(ClockTest, TimeScaleAndFrameTimes) {
    EXPECT_FALSE(engine.clock.setTimeScale(-1.0f));
    EXPECT_FALSE(engine.clock.setTimeScale(std::numeric_limits<float>::infinity()));
    // A refused scale leaves the one in force unchanged.
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), 1.0f);
    EXPECT_TRUE(engine.clock.setTimeScale(1e-7f));
    engine.runFrame(0.5f);
    EXPECT_FLOAT_EQ(engine.clock.unscaledDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(engine.clock.deltaTime(), 0.5f * 1e-7f);
    EXPECT_DOUBLE_EQ(engine.clock.unscaledTime(), 0.5);
    EXPECT_FLOAT_EQ(engine.clock.physicsStep(), 0.02f);
    // The smoothed frame time moves a fifth of the way to each new frame time.
    engine.clock.setTimeScale(1.0f);
    engine.runFrame(0.1f);
    // The smoothed value starts near 5e-8 here, so a fifth of the way to 0.1 is about 0.02.
    EXPECT_NEAR(engine.clock.smoothDeltaTime(), 0.5f * 1e-7f + (0.1f - 0.5f * 1e-7f) * 0.2f, 1e-7f);
}

TEST_F(ClockTest, PhysicsStepsFollowScaledTime) {
    struct Stepper : Behaviour {
        int steps = 0;
        float seen = 0;
        void onPhysicsStep() override {
            ++steps;
            // Inside a physics step deltaTime reads the fixed step of 0.02, not the frame's 1/60.
            seen = time().deltaTime();
        }
    };
    Stepper& s = engine.createObject("s").add<Stepper>();
    run(1.0, 1.0f / 60);
    EXPECT_EQ(s.steps, 50);
    EXPECT_FLOAT_EQ(s.seen, 0.02f);
    engine.clock.setTimeScale(0.5f);
    run(1.0, 1.0f / 60);
    // One real second at half scale is 0.5 scaled seconds, or 25 more steps of 0.02 on top of the
    // first 50.
    EXPECT_EQ(s.steps, 75);
    engine.clock.setTimeScale(0.0f);
    run(1.0, 1.0f / 60);
    EXPECT_EQ(s.steps, 75);
}

TEST_F(ClockTest, UnknownDelayedOperationIsReportedNotFatal) {
    timed->callLater("NoSuchThing", 0.0f);
    engine.runFrame(0.016f);
    ASSERT_FALSE(engine.log.lines().empty());
    EXPECT_NE(engine.log.lines().back().text.find("NoSuchThing"), std::string::npos);
}
