/*
 * Makes behaviours throw from their hooks and from a named operation, and checks that the engine
 * contains the exception. A failing hook must be logged with its type, object path and message and
 * must disable its behaviour, while a Counter on another object shows that frames go on. A failing
 * operation comes back to its caller as a failed call.
 */
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Registry.h"

// Sits outside the unnamed namespace, so its type name has no prefix, as the expected log text
// "threw LevelFailure at" requires.
struct LevelFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace {
// Throws from the hook named in `throwIn` on the frame it reaches `throwAt`; counts its frames.
struct Thrower : Behaviour {
    std::string throwIn;
    int frames = 0;
    int throwAt = 1;
    void describe(Describer& d) override { d.operation("Explode", &Thrower::Explode); }
    void onStart() override {
        if (throwIn == "onStart") throw LevelFailure("no start");
    }
    void onFrame() override {
        ++frames;
        // The count goes up before this test, so with throwAt at 1 the very first call throws.
        if (throwIn == "onFrame" && frames == throwAt) throw LevelFailure("wheel fell off");
    }
    void Explode() { throw std::logic_error("boom"); }
};

struct Counter : Behaviour {
    int frames = 0;
    void onFrame() override { ++frames; }
};

bool logged(const Engine& engine, const std::string& text) {
    for (const LogLine& l : engine.log.lines())
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
} // namespace

TEST(GuardTest, ABehaviourThatThrowsIsLoggedAndDisabledAndTheFrameGoesOn) {
    struct Case {
        const char* hook;
        const char* line;
    };
    for (const Case c : {Case{"onFrame", "Thrower.onFrame threw LevelFailure at /Car: wheel fell off"},
                         Case{"onStart", "Thrower.onStart threw LevelFailure at /Car: no start"}}) {
        SCOPED_TRACE(c.hook);
        TestEngine engine;
        engine.registry.add<Thrower>("Thrower");
        SceneObject& car = engine.createObject("Car");
        Thrower& thrower = car.add<Thrower>();
        thrower.throwIn = c.hook;
        Counter& other = engine.createObject("Other").add<Counter>();

        engine.runFrames(3);
        EXPECT_TRUE(logged(engine, c.line));
        EXPECT_TRUE(logged(engine, "the behaviour is disabled"));
        EXPECT_FALSE(thrower.enabled());
        EXPECT_FALSE(engine.inFrame());
        EXPECT_EQ(other.frames, 3); // the rest of the frame and the next frames ran
        // The onFrame row counts the call that threw; the bound also admits zero for a behaviour
        // that failed in onStart.
        EXPECT_LE(thrower.frames, 1);
    }
}

TEST(GuardTest, AnOperationThatThrowsIsReportedAsAFailedCall) {
    TestEngine engine;
    engine.registry.add<Thrower>("Thrower");
    Thrower& thrower = engine.createObject("Bomb").add<Thrower>();
    std::string error;
    EXPECT_FALSE(callOperation(thrower, "Explode", {}, &error));
    // The caller gets the short text, while the exception's type, the object's path and the
    // message go to the log.
    EXPECT_EQ(error, "Thrower.Explode threw");
    EXPECT_TRUE(logged(engine, "Thrower.Explode threw std::logic_error at /Bomb: boom"));
    engine.runFrames(1);
    EXPECT_FALSE(engine.inFrame());
}
