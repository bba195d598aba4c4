/*
 * Checks the translation of SDL events into the game's input. Events are built by hand and passed
 * straight to feedSdlEvent(), with no window or SDL queue, and its result tells whether the event
 * was used. A frame must run before the Input shows what was fed, so the tests alternate between
 * feeding and running frames. The SdlInputState lives as long as the fixture, carrying what is
 * held from one event to the next.
 */
#include "platform/window/SdlEvents.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {
struct SdlEventsTest : ::testing::Test {
    TestEngine engine;
    Input& input = engine.service<Input>();
    SdlInputState state;
    // The screen size is read anew on each call, so a test may change it first. The scale of 1
    // makes window points and pixels the same.
    bool feed(const SDL_Event& e) {
        const Device& d = engine.service<Device>();
        return feedSdlEvent(e, state, input, {d.screenWidth(), d.screenHeight()}, {1.0f, 1.0f});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(1.0f / 60);
    }
};

// The event is zeroed first, so fields a test doesn't set, such as the modifiers, read as none.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
} // namespace

TEST_F(SdlEventsTest, WindowEventsBecomeKeysPointerAndTouches) {
    engine.service<Device>().setScreenSize(800, 600);
    EXPECT_TRUE(feed(keyEvent(SDL_KEYDOWN, SDLK_AC_BACK)));
    EXPECT_TRUE(feed(keyEvent(SDL_KEYDOWN, SDLK_F10)));
    EXPECT_TRUE(feed(keyEvent(SDL_KEYDOWN, SDLK_TAB))); // Tab and Shift move the menus' focus
    EXPECT_TRUE(feed(keyEvent(SDL_KEYDOWN, SDLK_RSHIFT)));
    EXPECT_FALSE(feed(keyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK)));

    SDL_Event fromTouch{};
    fromTouch.type = SDL_MOUSEBUTTONDOWN;
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    fromTouch.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(feed(fromTouch)) << "SDL's mouse copy of a touch would count twice";

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 4;
    // SDL gives touches as fractions of the window: 0.25 * 800 = 200 across, and a quarter from
    // the top of 600 is 450 from the bottom.
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f; // from the top
    EXPECT_TRUE(feed(finger));
    frames(1);
    EXPECT_TRUE(input.keyHeld(Key::Escape));
    EXPECT_TRUE(input.keyHeld(Key::F10));
    EXPECT_TRUE(input.keyHeld(Key::Tab));
    EXPECT_TRUE(input.keyHeld(Key::Shift));
    ASSERT_EQ(input.touches().size(), 1u);
    EXPECT_EQ(input.touches()[0].position, glm::vec2(200, 450)) << "origin at the lower-left";
    EXPECT_TRUE(input.pointerPressed()) << "the first finger drives the pointer";
    EXPECT_EQ(input.pointerPosition(), glm::vec2(200, 450));

    EXPECT_TRUE(feed(keyEvent(SDL_KEYDOWN, SDLK_F10, 1)));
    // The same event with the same finger id, so this lifts the touch begun above.
    finger.type = SDL_FINGERUP;
    EXPECT_TRUE(feed(finger));
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    mouse.motion.x = 10;
    // Mouse rows are pixels from the top, so 100 becomes 600 - 100 = 500.
    mouse.motion.y = 100;
    EXPECT_TRUE(feed(mouse));
    frames(1);
    EXPECT_TRUE(input.touches().empty());
    EXPECT_FALSE(input.pointerPressed());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 500));
    EXPECT_TRUE(input.keyHeld(Key::F10)) << "a key repeat is not a new press";

    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(feed(other));
}

TEST_F(SdlEventsTest, ControllerSticksTriggersAndButtonsHoldKeysOnce) {
    // Counts presses as they happen inside frames. keyHeld() read after a frame could not tell one
    // long press from two short ones.
    struct Counter : Behaviour {
        int leftDowns = 0, escapeDowns = 0;
        void onFrame() override {
            Input& in = engine().service<Input>();
            // The bool adds 0 or 1, so a press reported in two frames would count twice.
            leftDowns += in.keyDown(Key::Left);
            escapeDowns += in.keyDown(Key::Escape);
        }
    };
    Counter& seen = engine.createObject("Counter").add<Counter>();
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // SDL's axes run from -32768 to 32767, so this is the stick almost fully to the left.
    axis.caxis.value = -30000;
    EXPECT_TRUE(feed(axis));
    frames(1);
    axis.caxis.value = -31000; // still left: no second press
    EXPECT_TRUE(feed(axis));
    SDL_Event trigger{};
    trigger.type = SDL_CONTROLLERAXISMOTION;
    trigger.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    trigger.caxis.value = 32000;
    EXPECT_TRUE(feed(trigger));
    SDL_Event start{};
    start.type = SDL_CONTROLLERBUTTONDOWN;
    start.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    EXPECT_TRUE(feed(start));
    frames(1);
    EXPECT_EQ(seen.leftDowns, 1);
    EXPECT_TRUE(input.keyHeld(Key::Left));
    EXPECT_TRUE(input.keyHeld(Key::Up)) << "the right trigger is the throttle";
    EXPECT_EQ(seen.escapeDowns, 1) << "Start pauses (Back)";
    // A stick sends no release event: coming back to the centre is what has to let the key go.
    axis.caxis.value = 0;
    EXPECT_TRUE(feed(axis));
    start.type = SDL_CONTROLLERBUTTONUP;
    EXPECT_TRUE(feed(start));
    frames(1);
    EXPECT_FALSE(input.keyHeld(Key::Left));
    // The way back to the centre must not count as a push to the other side.
    EXPECT_FALSE(input.keyHeld(Key::Right));
    EXPECT_FALSE(input.keyHeld(Key::Escape));
    EXPECT_EQ(seen.leftDowns, 1);
}
