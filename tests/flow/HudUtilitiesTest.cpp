/*
 * Drives the small HUD behaviours the way a player would: keys are pressed or stored values
 * changed, a frame is run, and the effect is read from the device, the clock, a text or the audio
 * volume. Settings such as the picture counter, the coin balance and the sound switch live in the
 * engine's store, so the tests change them there behind the behaviours' backs. A behaviour gets a
 * frame to start before its result is relied on.
 */
#include "flow/DeveloperControls.h"
#include "flow/musicandsound.h"
#include "flow/takeScreenShot.h"
#include "flow/total_money.h"
#include "game/register.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct HudUtilitiesTest : ::testing::Test {
    TestEngine engine;
    Input& input = engine.service<Input>();
    Device& device = engine.service<Device>();

    void SetUp() override { registerGame(engine.registry); }
    void frame() { engine.runFrame(1.0f / 60.0f); }
    // The keys go down before a single frame runs, so the behaviours see them as pressed together.
    void tap(std::vector<Key> keys) {
        for (Key k : keys)
            input.pressKey(k);
        frame();
    }
    takeScreenShot& screenshots() {
        auto& b = engine.createObject("Developer").add<takeScreenShot>();
        // Lets the new behaviour start before a test presses its first key.
        frame();
        return b;
    }
};
} // namespace

TEST_F(HudUtilitiesTest, ScreenshotsAreNamedAfterTheScreenAndTheStoredCounter) {
    takeScreenShot& shooter = screenshots();
    tap({Key::G});
    ASSERT_EQ(device.screenshots().size(), 1u);
    EXPECT_EQ(device.screenshots()[0].file, "ScreenShot-1280X720-0.png");
    EXPECT_EQ(device.screenshots()[0].width, 3840);
    EXPECT_EQ(device.screenshots()[0].height, 2160);
    EXPECT_EQ(engine.store().getInt("number"), 1);
    EXPECT_EQ(shooter.resolution, "1280X720");

    tap({Key::F10});
    ASSERT_EQ(device.screenshots().size(), 2u);
    EXPECT_EQ(device.screenshots()[1].file, "ScreenShot-1280X720-1.png");

    tap({Key::G, Key::F10}); // one key or the other: one picture
    EXPECT_EQ(device.screenshots().size(), 3u);
    EXPECT_EQ(engine.store().getInt("number"), 3);

    device.setScreenSize(800, 600);
    // Changing the counter and the screen size between pictures shows that both are read anew for
    // each one: the file gets 41, the store then holds 42, and the width is 3 * 800 = 2400.
    engine.store().setInt("number", 41);
    tap({Key::G});
    EXPECT_EQ(device.screenshots().back().file, "ScreenShot-800X600-41.png");
    EXPECT_EQ(device.screenshots().back().width, 2400);
    EXPECT_EQ(shooter.resolution, "800X600");
    EXPECT_EQ(engine.store().getInt("number"), 42);

    frame(); // a key counts in the frame it went down only
    EXPECT_EQ(device.screenshots().size(), 4u);
}

TEST_F(HudUtilitiesTest, RFreezesTheGameAndTSetsTheTimeScaleBackToOne) {
    struct Case {
        float before;
        std::vector<Key> keys;
        float after;
    };
    // With R and T together 0.5 goes to 0 and then to 1. The G row shows that a screenshot leaves
    // the time scale alone.
    const Case cases[] = {
        {1.0f, {Key::R}, 0.0f},                                  // fully frozen, not the panels' 1e-7
        {1e-7f, {Key::T}, 1.0f},                                 // also under a pause panel
        {0.0f, {Key::T}, 1.0f},  {0.5f, {Key::R, Key::T}, 1.0f}, // T is looked at after R
        {0.5f, {Key::G}, 0.5f},
    };
    // Without this the R and T keys do nothing, as the next test checks.
    DeveloperControls::enable(engine, true);
    screenshots();
    for (const Case& c : cases) {
        // Set afresh for each row, so no result depends on the row before.
        engine.clock.setTimeScale(c.before);
        tap(c.keys);
        EXPECT_FLOAT_EQ(engine.clock.timeScale(), c.after) << "from " << c.before;
    }
}

TEST_F(HudUtilitiesTest, TimeScaleKeysAreTheDevelopersOnly) {
    screenshots();
    // Two starting values are needed: from 1 a working T would go unnoticed, while from 1e-7 it
    // would show as 1.
    for (const float before : {1.0f, 1e-7f}) {
        engine.clock.setTimeScale(before);
        tap({Key::R});
        EXPECT_FLOAT_EQ(engine.clock.timeScale(), before) << "R without the developer controls";
        tap({Key::T});
        EXPECT_FLOAT_EQ(engine.clock.timeScale(), before) << "T without the developer controls";
    }
    tap({Key::G}); // the screenshot key stays
    EXPECT_EQ(device.screenshots().size(), 1u);
}

TEST_F(HudUtilitiesTest, CoinTextFollowsTheStoredBalanceWithinAFrame) {
    SceneObject& coins = engine.createObject("Coins");
    Text& text = coins.add<Text>();
    // A filler text, so the number below can only have come from the behaviour.
    text.text = "--";
    coins.add<total_money>();
    engine.store().setInt("Money", 1250);
    frame();
    EXPECT_EQ(text.text, "1250");
    // An empty balance is written as a digit, not left blank.
    engine.store().setInt("Money", 0);
    frame();
    EXPECT_EQ(text.text, "0");

    // Without a text of its own it has nothing to show and nothing to fail on.
    engine.createObject("Bare").add<total_money>();
    frame();
}

TEST_F(HudUtilitiesTest, SoundIsOnOnlyWhileMusicboolReadsOne) {
    SceneObject& first = engine.createObject("Sound");
    first.add<AudioSource>();
    first.add<musicandsound>();
    frame();
    ASSERT_TRUE(musicandsound::instance(engine));
    // The behaviour picks up the AudioSource on its own object.
    EXPECT_EQ(musicandsound::instance(engine)->myAudio_source.get(), first.get<AudioSource>());

    Audio& audio = engine.service<Audio>();
    // Any value but 1 silences the listener, 2 and -1 included. The closing 1 shows that sound
    // comes back after it was off.
    const std::pair<int, float> cases[] = {{1, 1.0f}, {0, 0.0f}, {2, 0.0f}, {-1, 0.0f}, {1, 1.0f}};
    for (auto [stored, volume] : cases) {
        engine.store().setInt("musicbool", stored);
        // The call is what carries the stored value over to the listener, so it has to follow the
        // write.
        musicandsound::instance(engine)->Sound_on_andOff();
        EXPECT_FLOAT_EQ(audio.listenerVolume(), volume) << "musicbool " << stored;
    }

    // The slot holds the copy that started last.
    musicandsound& second = engine.createObject("Sound 2").add<musicandsound>();
    frame();
    EXPECT_EQ(musicandsound::instance(engine).get(), &second);
    // Its object was given no AudioSource, so the reference stays empty.
    EXPECT_FALSE(second.myAudio_source);
}
