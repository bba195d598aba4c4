// Keys and a game controller drive the water craft through its own controls (forward, reverse, the stick),
// in the shipped jet-ski level, and leave the on-screen controls working beside them.
#include "game/Playtest.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/SdlEvents.h"
#include "tests/support/TestEngine.h"
#include "vehicles/JetSki.h"
#include "vehicles/JoyStick.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The engine is declared first because `input` is bound to one of its services as the fixture is
// built; with the order swapped, that initialiser would use an engine that does not exist yet.
struct JetSkiKeysTest : ::testing::Test {
    TestEngine engine;
    Input& input = engine.service<Input>();
    JetSki* ski = nullptr;

    // A fatal failure in SetUp keeps the test body from running, so the tests may use `ski`
    // without a null check of their own.
    void SetUp() override {
        engine.log.setConsole(false);
        startAsLevelPage(engine, 13);
        ASSERT_TRUE(engine.service<SceneManager>().load(13));
        engine.runFrame(TestEngine::frameTime);
        ski = engine.findFirst<JetSki>();
        ASSERT_NE(ski, nullptr);
    }
    // The vector is held per engine and handed out by reference, so what is read here is also what
    // a test can overwrite to act as a finger.
    float stick() { return JoyStick::inputVector(engine).x; }
    float heading() const { return ski->transform().eulerAngles().y; }
};

// The event starts zeroed, so fields not set here, such as the controller's id, are 0. Sticks span
// the whole Sint16 range, while triggers rest at 0 and go up to 32767.
SDL_Event axisEvent(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}
} // namespace

TEST_F(JetSkiKeysTest, EachKeyHoldsItsControlAndLettingGoReleasesIt) {
    struct Case {
        Key key;
        bool forward, reverse;
        float stick;
    };
    const Case cases[] = {
        {Key::Up, true, false, 0},     {Key::W, true, false, 0},      {Key::Down, false, true, 0},
        {Key::S, false, true, 0},      {Key::Right, false, false, 1}, {Key::D, false, false, 1},
        {Key::Left, false, false, -1}, {Key::A, false, false, -1},
    };
    // Each round ends with every control released and checked, so the next key starts from rest
    // and a failure belongs to the key it names.
    for (const Case& c : cases) {
        input.holdKey(c.key);
        engine.runFrames(2);
        EXPECT_EQ(ski->forward, c.forward) << keyName(c.key);
        EXPECT_EQ(ski->reverse, c.reverse) << keyName(c.key);
        EXPECT_EQ(stick(), c.stick) << keyName(c.key);
        input.releaseKey(c.key);
        engine.runFrames(2);
        EXPECT_FALSE(ski->forward) << keyName(c.key);
        EXPECT_FALSE(ski->reverse) << keyName(c.key);
        EXPECT_EQ(stick(), 0.0f) << keyName(c.key);
    }
}

TEST_F(JetSkiKeysTest, HeldKeysDriveItAheadAndRoundToTheRight) {
    const glm::vec3 start = ski->transform().position();
    const glm::vec3 ahead = ski->transform().forward();
    input.holdKey(Key::Up);
    engine.runSeconds(2.0f);
    EXPECT_GT(ski->currentSpeed, 0.8f);
    // The way travelled is projected on the heading from before the start, so sideways drift adds
    // nothing to the 20 units asked for.
    EXPECT_GT(glm::dot(ski->transform().position() - start, ahead), 20.0f);
    const float before = heading();
    input.holdKey(Key::Right);
    engine.runSeconds(1.0f);
    float turned = heading() - before;
    // The heading wraps at 360: from 350 to 30 the difference is -320, which becomes a right turn
    // of 40. A left turn of 40 would become 320 and fail the upper limit below.
    if (turned < 0.0f) turned += 360.0f;
    EXPECT_GT(turned, 20.0f);
    EXPECT_LT(turned, 180.0f);
    // From ahead straight to astern: the keys let go of the forward control before pressing reverse.
    input.releaseKey(Key::Right);
    input.releaseKey(Key::Up);
    input.holdKey(Key::Down);
    engine.runSeconds(3.0f);
    EXPECT_TRUE(ski->reverse);
    EXPECT_LT(ski->currentSpeed, 0.0f);
}

TEST_F(JetSkiKeysTest, TheOnScreenControlsKeepWorkingBesideTheKeys) {
    input.holdKey(Key::Left);
    engine.runFrames(2);
    input.releaseKey(Key::Left);
    engine.runFrames(2);
    // A finger on the forward control and on the stick: keys that nobody touches leave them be.
    ski->Move(true);
    // Half deflection is a value the keys never give (they set -1, 0 or 1), so a single write from
    // the key handling in the 30 frames would show.
    JoyStick::inputVector(engine) = glm::vec2(0.5f, 0.0f);
    engine.runFrames(30);
    EXPECT_TRUE(ski->forward);
    EXPECT_FLOAT_EQ(stick(), 0.5f);
}

TEST_F(JetSkiKeysTest, AGameControllerDrivesItThroughTheSameControls) {
    // One state object serves all events, since an SDL axis event tells of one axis only and the
    // others must keep their last value.
    SdlInputState state;
    const Device& d = engine.service<Device>();
    auto feed = [&](const SDL_Event& e) {
        EXPECT_TRUE(feedSdlEvent(e, state, input, {d.screenWidth(), d.screenHeight()}, {1.0f, 1.0f}));
    };
    feed(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32000));
    // -30000 is about 0.92 of full travel, yet the stick is expected at exactly -1: a far push
    // counts as a held key, not in proportion.
    feed(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, -30000));
    engine.runSeconds(1.0f);
    EXPECT_TRUE(ski->forward);
    EXPECT_EQ(stick(), -1.0f);
    EXPECT_GT(ski->currentSpeed, 0.5f);
    feed(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));
    feed(axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0));
    feed(axisEvent(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32000));
    engine.runFrames(2);
    EXPECT_TRUE(ski->reverse);
    EXPECT_EQ(stick(), 0.0f);
}

TEST(WaterCraftKeysTest, EveryCraftGoesAheadOnTheGasKey) {
    // The jet ski, the speedboat and the patrol boat, each in the first level of its page.
    for (const int level : {13, 25, 37}) {
        // A new engine per level keeps the held key and the stored choices of one craft from
        // reaching the next.
        TestEngine engine;
        engine.log.setConsole(false);
        startAsLevelPage(engine, level);
        ASSERT_TRUE(engine.service<SceneManager>().load(level));
        engine.runFrame(TestEngine::frameTime);
        JetSki* craft = engine.findFirst<JetSki>();
        ASSERT_NE(craft, nullptr) << level;
        const glm::vec3 start = craft->transform().position();
        const glm::vec3 ahead = craft->transform().forward();
        engine.service<Input>().holdKey(Key::W);
        engine.runSeconds(1.5f);
        EXPECT_GT(glm::dot(craft->transform().position() - start, ahead), 5.0f) << level;
    }
}
