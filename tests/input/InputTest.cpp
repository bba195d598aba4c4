/*
 * Tests how input set between frames reaches behaviours. Keys, touches and tilt are handed to the
 * input service first, and running a frame then makes them visible. Small behaviours note what
 * they see in each frame, and the tests compare these notes with the expected sequence, so the
 * number of frames run between two inputs is part of each test.
 */
#include "platform/input/Input.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
// Notes what a behaviour sees of one key in each frame: 'D' down, 'H' held, 'U' up, '-' nothing.
struct KeyWatcher : Behaviour {
    Key key = Key::G;
    std::string seen;
    void onFrame() override {
        Input& in = engine().service<Input>();
        // One character per frame, and the order decides: down wins over up, and held comes last
        // because a key that has just gone down may count as held too.
        seen += in.keyDown(key) ? 'D' : in.keyUp(key) ? 'U' : in.keyHeld(key) ? 'H' : '-';
    }
};

struct InputTest : ::testing::Test {
    TestEngine engine;
    // Declared after the engine, which must exist before its input service can be fetched.
    Input& input = engine.service<Input>();
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(1.0f / 60);
    }
};

} // namespace

TEST_F(InputTest, KeysGoDownInTheNextFrameAndAreSeenDownOnce) {
    KeyWatcher& w = engine.createObject("Watcher").add<KeyWatcher>();
    frames(1);
    input.pressKey(Key::G); // a tap
    frames(3);
    input.holdKey(Key::G);
    frames(3);
    input.releaseKey(Key::G);
    frames(2);
    // Frame by frame: "-" before any input, "DU-" for the tap, "DHH" for the hold and "U-" after
    // the release. A tap thus lasts one frame down and one frame up.
    EXPECT_EQ(w.seen, "-DU-DHHU-");
    EXPECT_FALSE(input.keyDown(Key::G)) << "between frames nothing is 'this frame'";
}

TEST_F(InputTest, KeyNamesReadAsScriptsWriteThem) {
    const struct {
        const char* name;
        bool known;
        Key key;
    } cases[] = {{"G", true, Key::G},           {"g", true, Key::G},         {"F10", true, Key::F10},
                 {"escape", true, Key::Escape}, {"Back", true, Key::Escape}, {"Enter", true, Key::Return},
                 {"7", true, Key::Digit7},      {"Up", true, Key::Up},       {"F13", false, Key::A},
                 {"", false, Key::A},           {"Shift", true, Key::Shift}, {"tab", true, Key::Tab},
                 {"Ctrl", false, Key::A}};
    for (const auto& c : cases) {
        Key k = Key::A;
        EXPECT_EQ(keyFromName(c.name, k), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(k, c.key) << c.name;
        }
    }
    // Every key's own name must read back as that key. Starting from Count, which is no key, shows
    // a call that reports success without setting the result.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        Key k = Key::Count;
        ASSERT_TRUE(keyFromName(keyName(static_cast<Key>(i)), k)) << i;
        EXPECT_EQ(static_cast<int>(k), i);
    }
}

TEST_F(InputTest, TouchesMoveThroughTheirPhases) {
    struct Seen : Behaviour {
        std::vector<std::pair<TouchPhase, glm::vec2>> log; // phase and delta of the first touch per frame
        bool wentDown = false, wentUp = false;
        void onFrame() override {
            Input& in = engine().service<Input>();
            wentDown = wentDown || in.pointerWentDown();
            wentUp = wentUp || in.pointerWentUp();
            if (!in.touches().empty()) log.emplace_back(in.touches()[0].phase, in.touches()[0].delta);
        }
    };
    Seen& seen = engine.createObject("Seen").add<Seen>();
    input.beginTouch(1, {100, 100});
    frames(2);
    input.moveTouch(1, {110, 95});
    input.beginTouch(2, {500, 500});
    frames(1);
    input.endTouch(1, {120, 95});
    frames(2);
    using P = TouchPhase;
    // Deltas count from the last position: the end at (120, 95) after the move to (110, 95) gives
    // (10, 0). In the last frame finger 1 is gone, so finger 2 comes first in the list; it began
    // two frames earlier and is stationary by now.
    const std::vector<std::pair<TouchPhase, glm::vec2>> expected{{P::Began, {0, 0}},
                                                                 {P::Stationary, {0, 0}},
                                                                 {P::Moved, {10, -5}},
                                                                 {P::Ended, {10, 0}},
                                                                 {P::Stationary, {0, 0}}};
    // Must stop here on a mismatch, since the loop indexes both lists by the expected length.
    ASSERT_EQ(seen.log.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen.log[i].first, expected[i].first) << i;
        EXPECT_EQ(seen.log[i].second, expected[i].second) << i;
    }
    EXPECT_TRUE(seen.wentDown);
    EXPECT_TRUE(seen.wentUp);
    EXPECT_FALSE(input.pointerPressed())
        << "finger 2 came down after the pointer's finger and doesn't take over";
}

TEST_F(InputTest, TiltArrivesWithTheNextFrame) {
    input.setTilt({0.3f, -0.9f, -0.1f});
    // The new tilt waits for a frame; until then the old value, zero, is still read.
    EXPECT_EQ(input.tilt(), glm::vec3(0.0f));
    frames(1);
    EXPECT_EQ(input.tilt(), glm::vec3(0.3f, -0.9f, -0.1f));
}
