#include "platform/device/Device.h"
#include "tests/ui/UiFixture.h"

using SafeAreaTest = UiFixture;

// A phone's notch on the left and its rounded corners: the edge widgets of a safe-area canvas move in by
// the insets and take taps there; a canvas without safeArea, and a safe-area canvas on a screen without
// insets, stay as they were.
TEST_F(SafeAreaTest, EdgeWidgetsMoveInsideTheInsetsAndTakeTapsThere) {
    struct Case {
        const char* name;
        bool safeArea;
        glm::vec2 reference; // (0, 0): widget units are pixels
        ScreenInsets insets;
        glm::vec2 pauseCentre, gasCentre; // where the two edge buttons end up, in screen pixels
    };
    // The canvas is 1280 x 720; with a reference of 2560 x 1440 its widget units are half pixels.
    const Case cases[] = {
        {"no insets", true, {0, 0}, {}, {35, 685}, {1245, 35}},
        {"insets, canvas without safeArea", false, {0, 0}, {88, 0, 20, 0}, {35, 685}, {1245, 35}},
        {"notch left, rounded corners", true, {0, 0}, {88, 30, 20, 24}, {123, 665}, {1215, 59}},
        {"scaled canvas: insets stay pixels",
         true,
         {2560, 1440},
         {88, 30, 20, 24},
         {105.5f, 682.5f},
         {1232.5f, 41.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& layer = makeCanvas();
        Canvas& canvasOf = *layer.get<Canvas>();
        canvasOf.safeArea = c.safeArea;
        canvasOf.referenceResolution = c.reference;
        canvasOf.sortingOrder = 100;
        engine.service<Device>().setSafeInsets(c.insets);
        // Pause in the top-left corner, gas in the bottom-right one, each 10 units in from its edges.
        RectTransform& pause = widget("Pause", &layer, {10, -10}, {50, 50}, {0, 1}, {0, 1});
        RectTransform& gas = widget("Gas", &layer, {-10, 10}, {50, 50}, {1, 0}, {1, 0});
        pause.object().add<Image>();
        Button& pauseButton = pause.object().add<Button>();
        int clicks = 0;
        pauseButton.onClick.addListener([&] { ++clicks; });
        frame();
        EXPECT_NEAR(ui.screenPointOf(pause, pause.rect().center()).x, c.pauseCentre.x, 0.01f);
        EXPECT_NEAR(ui.screenPointOf(pause, pause.rect().center()).y, c.pauseCentre.y, 0.01f);
        EXPECT_NEAR(ui.screenPointOf(gas, gas.rect().center()).x, c.gasCentre.x, 0.01f);
        EXPECT_NEAR(ui.screenPointOf(gas, gas.rect().center()).y, c.gasCentre.y, 0.01f);
        tap(c.pauseCentre);
        EXPECT_EQ(clicks, 1) << "the button takes the tap where it is drawn";
        engine.destroy(layer);
        frame();
    }
}

TEST_F(SafeAreaTest, InsetsThatChangeMoveTheWidgetsAtTheNextFrameAndNegativeOnesCountAsNone) {
    canvas.get<Canvas>()->safeArea = true;
    RectTransform& back = widget("Back", nullptr, {10, -10}, {50, 50}, {0, 1}, {0, 1});
    frame();
    EXPECT_NEAR(ui.screenPointOf(back, back.rect().min).x, 10.0f, 0.01f);
    engine.service<Device>().setSafeInsets({44, 0, 0, 0}); // the phone turned: the notch is on the left
    frame();
    EXPECT_NEAR(ui.screenPointOf(back, back.rect().min).x, 54.0f, 0.01f);
    engine.service<Device>().setSafeInsets({-5, -5, -5, -5});
    EXPECT_EQ(engine.service<Device>().safeInsets(), ScreenInsets{});
    frame();
    EXPECT_NEAR(ui.screenPointOf(back, back.rect().min).x, 10.0f, 0.01f);
}
