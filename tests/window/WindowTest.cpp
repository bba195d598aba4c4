// The window's event path end to end, offscreen: SDL events pushed into the queue reach the game as a
// player's would.
#include "flow/GamePlayControl.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Opens a real window without a display, loads a level and lets it run a few frames. The helpers
// put events in SDL's queue, where the window picks them up during a frame, so a test has to run
// frames before it can see their effect.
struct WindowTest : ::testing::Test {
    TestEngine engine;
    WindowPresenter* screen = nullptr;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        registerGame(engine.registry);
        screen = &engine.service<WindowPresenter>();
        std::string why;
        // A fatal failure in SetUp() keeps the test's body from running, so the tests may rely on
        // an open window and a loaded level.
        ASSERT_TRUE(screen->open(WindowOptions{}, why)) << why;
        ASSERT_TRUE(engine.service<SceneManager>().load(1));
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.runFrame(1.0f / 60);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        // The id is that of the window whose GL context is current on this thread, so the window
        // must already be open.
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        SDL_PushEvent(&e);
    }
    // Takes a point with its origin at the lower left, as the UI has it, and turns it over for
    // SDL: with 720 rows, y 700 becomes row 20.
    void mouse(Uint32 type, glm::vec2 screenPoint) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(screenPoint.x);
        e.button.y = 720 - static_cast<int>(screenPoint.y); // window rows run down
        SDL_PushEvent(&e);
    }
};
} // namespace

TEST_F(WindowTest, TheLeftMouseButtonTapsTheGamesButtons) {
    SceneObject* button = engine.findObject("/LevelHud/Gameplay/PauseButton");
    ASSERT_NE(button, nullptr);
    glm::vec3 c[4];
    button->get<RectTransform>()->worldCorners(c);
    // Corners 0 and 2 lie opposite each other, so their mean is the middle of the button.
    const glm::vec2 centre = (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
    mouse(SDL_MOUSEBUTTONDOWN, centre);
    // Press and release fall in different frames, as a player's would, so the button is seen held
    // before it is let go.
    frames(2);
    mouse(SDL_MOUSEBUTTONUP, centre);
    frames(3);
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), GamePlayControl::frozenTimeScale)
        << "the pause button was clicked";
}

TEST_F(WindowTest, SwitchingAwayPausesTheLevelAndMinimisingStopsDrawing) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frames(3);
    EXPECT_FALSE(engine.service<Device>().focused());
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), GamePlayControl::frozenTimeScale) << "paused on focus loss";
    // Counted after the minimising has taken effect, so frames drawn before that don't disturb the
    // comparison.
    const std::int64_t drawn = screen->framesDrawn();
    frames(5);
    EXPECT_EQ(screen->framesDrawn(), drawn) << "nothing drawn while minimised";
    const std::int64_t ran = engine.clock.frameCount();
    EXPECT_GT(ran, 0);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(3);
    EXPECT_GT(screen->framesDrawn(), drawn) << "drawing resumes";
    EXPECT_TRUE(engine.service<Device>().focused());
    // Getting the focus back doesn't resume the level by itself; the player has to leave the pause
    // panel.
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), GamePlayControl::frozenTimeScale) << "still on the pause panel";
}

TEST_F(WindowTest, ClosingTheWindowIsAskedForOnce) {
    EXPECT_FALSE(screen->closeRequested());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    // The request comes from the queued event, so it needs this frame to arrive.
    frames(1);
    EXPECT_TRUE(screen->closeRequested());
}

TEST_F(WindowTest, F11AndAltEnterSwitchTheFullScreenAndStayTheWindows) {
    Window& window = *screen->window();
    ASSERT_FALSE(window.fullscreen());
    // Queues a key event with its modifiers. The modifiers travel in the event itself, so Alt
    // needs no press of its own.
    const auto key = [](Uint32 type, SDL_Keycode sym, Uint16 mod) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        bool fullscreenAfter;
    };
    // The rows build on each other, as they share one window: F11 turns full screen on and off,
    // Alt+Return turns it on, a plain Return leaves it on, and Alt with the keypad's Enter turns
    // it off.
    const Case cases[] = {
        {SDLK_F11, KMOD_NONE, true},       {SDLK_F11, KMOD_NONE, false},
        {SDLK_RETURN, KMOD_LALT, true},    {SDLK_RETURN, KMOD_NONE, true}, // a plain Enter is the game's
        {SDLK_KP_ENTER, KMOD_RALT, false},
    };
    Input& input = engine.service<Input>();
    for (const Case& c : cases) {
        key(SDL_KEYDOWN, c.sym, c.mod);
        frames(2); // the window takes its events after drawing; the game sees them in the next frame
        EXPECT_EQ(window.fullscreen(), c.fullscreenAfter) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
        EXPECT_FALSE(input.keyHeld(Key::F11));
        // Return reaches the game in the plain row alone; together with Alt it belongs to the
        // window and must not press anything in the menus.
        EXPECT_EQ(input.keyHeld(Key::Return), c.sym == SDLK_RETURN && c.mod == KMOD_NONE);
        // Released before the next row, so that the second F11 is a new press and not the first
        // one still held.
        key(SDL_KEYUP, c.sym, c.mod);
        frames(2);
    }
}

TEST_F(WindowTest, OnADesktopAControllersStartOpensThePausePanelAndClosesItAgain) {
    engine.service<Device>().setDesktop(true);
    const auto start = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
        e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    };
    SceneObject* pause = engine.findObject("/LevelHud/Pause");
    ASSERT_NE(pause, nullptr);
    start(SDL_CONTROLLERBUTTONDOWN);
    frames(2);
    start(SDL_CONTROLLERBUTTONUP);
    // Twenty frames are a third of a second. Scaled time is all but standing still by now, so an
    // animation running on it would not finish in that span.
    frames(20); // the panel's show animation, on unscaled time
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), GamePlayControl::frozenTimeScale);
    EXPECT_TRUE(pause->get<InputGroup>()->interactable) << "the pause panel is up and takes input";
    // Start was released in between, so this counts as a second press.
    start(SDL_CONTROLLERBUTTONDOWN);
    frames(2);
    start(SDL_CONTROLLERBUTTONUP);
    frames(2);
    // Time is back at full speed four frames after the press, without waiting as long as the panel
    // was given to appear.
    EXPECT_FLOAT_EQ(engine.clock.timeScale(), 1.0f) << "Start again goes back to the game";
}
