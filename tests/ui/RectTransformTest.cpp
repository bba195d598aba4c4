#include "tests/ui/UiFixture.h"

#include "platform/render/Camera.h"

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, LaysOutFromAnchorsPivotAndSizeOnTheScreen) {
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        glm::vec2 screen, size;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {640, 360}, {100, 50}},
        {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {100, 50}},
        {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1270, 710}, {100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {640, 360}, {1260, 680}},
        {"stretched across, pivot left",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0.5f},
         {5, 0},
         {-10, 30},
         {5, 360},
         {1270, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform& r = widget(c.name, nullptr, c.position, c.sizeDelta);
        r.setAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        EXPECT_VEC2_NEAR(xy(r.transform().position()), c.screen, 1e-3f);
        EXPECT_VEC2_NEAR(r.rect().size, c.size, 1e-3f);
        EXPECT_VEC2_NEAR(r.rect().min, -c.pivot * c.size, 1e-3f);
    }
}

TEST_F(RectTransformTest, ChildOfRotatedScaledParentConvertsBothWays) {
    // The parent turns 90 degrees counter-clockwise and doubles; the child sits at its upper-right corner.
    RectTransform& parent = widget("Parent", nullptr, {400, 300}, {200, 100}, {0, 0});
    parent.transform().setLocalEulerAngles({0, 0, 90});
    parent.transform().setLocalScale({2, 2, 1});
    RectTransform& child = widget("Child", &parent.object(), {10, 0}, {20, 20}, {1, 1});

    // Child pivot in the parent: (100 + 10, 50); turned and doubled: (-100, 220) from the parent's pivot.
    EXPECT_VEC2_NEAR(xy(child.transform().position()), glm::vec2(300, 520), 1e-3f);
    glm::vec2 local;
    ASSERT_TRUE(screenPointToLocalPoint(parent, {300, 520}, nullptr, local));
    EXPECT_VEC2_NEAR(local, glm::vec2(110, 50), 1e-3f);
    // Five child units along its own X are ten pixels up the screen.
    ASSERT_TRUE(screenPointToLocalPoint(child, {300, 530}, nullptr, local));
    EXPECT_VEC2_NEAR(local, glm::vec2(5, 0), 1e-3f);
    EXPECT_VEC2_NEAR(ui.screenPointOf(child, {5, 0}), glm::vec2(300, 530), 1e-3f);

    // Resizing the parent moves the corner-anchored child at once.
    parent.setSizeDelta({300, 100});
    EXPECT_VEC2_NEAR(xy(child.transform().position()), glm::vec2(300, 620), 1e-3f);

    // Scaled to nothing, the widget has no local points.
    parent.transform().setLocalScale({0, 2, 1});
    local = {7, 7};
    EXPECT_FALSE(screenPointToLocalPoint(child, {300, 520}, nullptr, local));
    EXPECT_VEC2_NEAR(local, glm::vec2(7, 7), 0.0f);
}

TEST_F(RectTransformTest, MapRecentringKeepsThePlayerAtTheWindowCentreWhateverTheTurn) {
    // A minimap: a window inside a turned, scaled HUD frame; the map turns inside the window and slides so
    // that the player's icon comes to rest at a fixed window point (both invert flags: the centre).
    RectTransform& frame = widget("Frame", nullptr, {900, 200}, {300, 300});
    frame.transform().setLocalEulerAngles({0, 0, 30});
    frame.transform().setLocalScale({1.5f, 1.5f, 1});
    RectTransform& window = widget("Window", &frame.object(), {0, 0}, {200, 100}, {0.5f, 0.5f}, {0, 0});
    RectTransform& map = widget("Map", &window.object(), {0, 0}, {500, 500});
    RectTransform& player = widget("Player", &map.object(), {100, -50}, {16, 16});

    for (float heading : {0.0f, 37.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(heading);
        map.transform().setLocalEulerAngles({0, 0, heading});
        glm::vec2 l;
        ASSERT_TRUE(screenPointToLocalPoint(window, xy(player.transform().position()), nullptr, l));
        const glm::vec2 va = window.anchoredPosition, vs = window.rect().size, m = map.anchoredPosition;
        map.setAnchoredPosition({va.x - l.x + m.x + 0.5f * vs.x, va.y - l.y + m.y + 0.5f * vs.y});

        ASSERT_TRUE(screenPointToLocalPoint(window, xy(player.transform().position()), nullptr, l));
        EXPECT_VEC2_NEAR(l, glm::vec2(100, 50), 1e-2f);
        EXPECT_VEC2_NEAR(xy(player.transform().position()), ui.screenPointOf(window, window.rect().center()),
                         1e-2f);
    }
}

TEST_F(RectTransformTest, ConvertsThroughACameraOntoAWorldSpaceRectangle) {
    Camera& camera = engine.createObject("Camera").add<Camera>();
    SceneObject& board = engine.createObject("Board");
    Canvas& world = board.add<Canvas>();
    world.worldSpace = true;
    world.camera = camera;
    board.transform.setPosition({0, 0, 10});
    board.transform.setLocalScale({0.01f, 0.01f, 0.01f});
    RectTransform& rect = *board.get<RectTransform>();
    rect.setSizeDelta({400, 200});

    glm::vec2 local;
    ASSERT_TRUE(screenPointToLocalPoint(rect, {640, 360}, &camera, local));
    EXPECT_VEC2_NEAR(local, glm::vec2(0, 0), 1e-3f);
    ASSERT_TRUE(screenPointToLocalPoint(rect, {900, 500}, &camera, local));
    EXPECT_VEC2_NEAR(ui.screenPointOf(rect, local), glm::vec2(900, 500), 1e-2f);

    board.transform.setEulerAngles({0, 90, 0}); // edge-on to the view
    EXPECT_FALSE(screenPointToLocalPoint(rect, {640, 360}, &camera, local));
    board.transform.setEulerAngles({0, 0, 0});
    camera.transform().setEulerAngles({0, 180, 0}); // the board is behind the camera
    EXPECT_FALSE(screenPointToLocalPoint(rect, {640, 360}, &camera, local));
}

TEST_F(RectTransformTest, LayoutPassTakesUpDirectWritesAndMovesByCode) {
    RectTransform& r = widget("Icon", nullptr, {0, 0}, {10, 10});
    r.anchoredPosition = {100, 0}; // a field written directly, as a scene file or the runner does
    frame();
    EXPECT_VEC2_NEAR(xy(r.transform().position()), glm::vec2(740, 360), 1e-3f);

    r.transform().setLocalPosition({100, 100, 0}); // moved by code: the anchored position follows
    r.transform().setLocalEulerAngles({0, 0, 45});
    frame();
    EXPECT_VEC2_NEAR(r.anchoredPosition, glm::vec2(-540, -260), 1e-3f);
    EXPECT_VEC2_NEAR(xy(r.transform().position()), glm::vec2(100, 100), 1e-3f);

    r.transform().setLocalEulerAngles({0, 0, 90}); // turning alone leaves the place alone
    frame();
    EXPECT_VEC2_NEAR(r.anchoredPosition, glm::vec2(-540, -260), 1e-3f);
}

TEST_F(RectTransformTest, ReferenceResolutionScalesTheOverlay) {
    struct Case {
        glm::vec2 screen;
        float match;
        float scale;
    } cases[] = {{{1920, 1080}, 0.0f, 1.5f}, {{1280, 1440}, 1.0f, 2.0f}, {{2560, 720}, 0.5f, 1.41421f}};
    Canvas& c = *canvas.get<Canvas>();
    c.referenceResolution = {1280, 720};
    RectTransform& r = widget("Corner", nullptr, {100, 100}, {10, 10}, {0, 0}, {0, 0});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.match);
        c.matchWidthOrHeight = k.match;
        ui.setScreenSize(k.screen);
        EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-4f);
        EXPECT_VEC2_NEAR(xy(r.transform().position()), glm::vec2(100 * k.scale), 1e-2f);
        EXPECT_VEC2_NEAR(c.rectTransform().rect().size, k.screen / k.scale, 1e-2f);
    }
}

TEST_F(RectTransformTest, LayoutPassFollowsWhatChangedAboveAWidget) {
    // A panel with a child stretched over it and a grandchild in the child's upper-right corner.
    RectTransform& panel = widget("Panel", nullptr, {0, 0}, {400, 200});
    RectTransform& fill = widget("Fill", &panel.object(), {0, 0}, {0, 0});
    fill.setAnchors({0, 0}, {1, 1});
    RectTransform& corner = widget("Corner", &fill.object(), {0, 0}, {20, 20}, {1, 1}, {1, 1});
    frame();
    EXPECT_VEC2_NEAR(xy(corner.transform().position()), glm::vec2(840, 460), 1e-3f);

    panel.sizeDelta = {600, 300}; // written directly: the pass finds it and lays out below it
    frame();
    EXPECT_VEC2_NEAR(fill.rect().size, glm::vec2(600, 300), 1e-3f);
    EXPECT_VEC2_NEAR(xy(corner.transform().position()), glm::vec2(940, 510), 1e-3f);

    fill.pivot = {0, 0}; // the same size, another pivot: the child's own space moves under the corner
    frame();
    EXPECT_VEC2_NEAR(xy(fill.transform().position()), glm::vec2(340, 210), 1e-3f);
    EXPECT_VEC2_NEAR(xy(corner.transform().position()), glm::vec2(940, 510), 1e-3f);

    // Moved under another parent: laid out in its rectangle at the next pass.
    RectTransform& other = widget("Other", nullptr, {0, 0}, {100, 100}, {0, 0}, {0, 0});
    corner.object().setParent(&other.object(), false);
    frame();
    EXPECT_VEC2_NEAR(xy(corner.transform().position()), glm::vec2(100, 100), 1e-3f);

    // The screen changes size: everything anchored to it moves.
    ui.setScreenSize({1000, 600});
    EXPECT_VEC2_NEAR(xy(panel.transform().position()), glm::vec2(500, 300), 1e-3f);
    EXPECT_VEC2_NEAR(xy(fill.transform().position()), glm::vec2(200, 150), 1e-3f);
}
