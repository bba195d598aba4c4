// Drawing tests: the game drawn offscreen (SDL_VIDEODRIVER=offscreen on Mesa's llvmpipe), each frame written
// as a PNG into the test's working folder and checked with pixel probes that fail when drawing is broken.
// No golden images: colours are checked loosely, as a person would look at them.
#include "flow/GamePlayControl.h"
#include "game/GameCommands.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gles3/GlProgram.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sky.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stb_image.h>
#include <unistd.h>

namespace {
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // bottom row first: (x, y) are screen pixels, origin lower-left
    glm::vec3 at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
    /** Pixels inside the box within `tolerance` of `colour`. */
    int countNear(glm::ivec2 lo, glm::ivec2 hi, glm::vec3 colour, float tolerance) const {
        int n = 0;
        for (int y = lo.y; y < hi.y; ++y)
            for (int x = lo.x; x < hi.x; ++x)
                if (glm::length(at(x, y) - colour) < tolerance) ++n;
        return n;
    }
};

struct DrawingTest : ::testing::Test {
    std::unique_ptr<Engine> engine;
    WindowPresenter* screen = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine = std::make_unique<TestEngine>();
        registerGame(engine->registry);
        screen = &engine->service<WindowPresenter>();
        std::string why;
        ASSERT_TRUE(screen->open(WindowOptions{}, why)) << why;
        ASSERT_EQ(engine->service<Device>().screenWidth(), 1280);
    }

    void run(const std::string& script) {
        ScenarioRunner runner(*engine);
        registerGameCommands(runner);
        std::ostringstream err;
        ASSERT_EQ(runner.runText(script, "drawing.scn", err), ScenarioRunner::passed) << err.str();
    }

    /** Captures NAME.png into the working folder and reads the same frame back for the probes. */
    Pixels shot(const std::string& name) {
        std::string why;
        EXPECT_TRUE(engine->service<Device>().captureFrame(name, why)) << why;
        Pixels p;
        p.width = engine->service<Device>().screenWidth();
        p.height = engine->service<Device>().screenHeight();
        EXPECT_TRUE(screen->renderer()->readPixels(p.width, p.height, p.rgba));
        return p;
    }

    /** The screen box of a widget's rectangle. */
    std::pair<glm::ivec2, glm::ivec2> boxOf(const std::string& path) {
        SceneObject* o = engine->findObject(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {};
        glm::vec3 c[4];
        o->get<RectTransform>()->worldCorners(c);
        return {glm::ivec2(glm::vec2(c[0])), glm::ivec2(glm::vec2(c[2]))};
    }

    /** Pixels of a text's rectangle that show its colour (the glyphs), counted loosely. */
    int glyphPixels(const Pixels& p, const std::string& path) {
        const auto [lo, hi] = boxOf(path);
        const Text* t = engine->findObject(path)->get<Text>();
        return p.countNear(lo, hi, glm::vec3(t->color), 0.12f);
    }
};

/** A camera at `eye` looking at `target`. */
Camera& cameraAt(Engine& e, glm::vec3 eye, glm::vec3 target) {
    SceneObject& cam = e.createObject("Camera");
    cam.transform.setPosition(eye);
    cam.transform.lookAt(target);
    return cam.add<Camera>();
}

bool bluish(glm::vec3 c) {
    return c.b > c.r + 0.1f && c.b > 0.3f;
}
} // namespace

TEST_F(DrawingTest, MainMenuShowsTheSkyTheSeaAndTheTitle) {
    run("load 0\nframe 3\n");
    const Pixels p = shot("draw_main_menu");
    const glm::vec3 sky = p.at(640, 650), sea = p.at(100, 560); // the sea lies beyond the beach
    EXPECT_NE(sky, glm::vec3(0.0f)) << "the sky is not the clear colour";
    EXPECT_TRUE(bluish(sky)) << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_TRUE(bluish(sea)) << "the sea beyond the beach: " << sea.r << " " << sea.g << " " << sea.b;
    EXPECT_GT(glm::length(sky - sea), 0.15f) << "sky and sea differ";
    EXPECT_GT(glyphPixels(p, "/Canvas/MainScreen/VehicleName"), 150) << "the vehicle name's glyphs";
    EXPECT_GT(glyphPixels(p, "/Canvas/MainScreen/Drive/Label"), 60) << "\"DRIVE\"";
}

TEST_F(DrawingTest, LevelShowsTheCarWhereItStands) {
    run("load 1\nwait 1\n");
    const Pixels p = shot("draw_level");
    const Camera* camera = engine->findFirst<Camera>();
    SceneObject* body = engine->findObject("/Vehicle01/Body");
    ASSERT_TRUE(camera && body);
    // The rear face of the body, which faces the following camera.
    const glm::vec3 rear = body->transform.transformPoint({0.0f, -0.1f, -1.9f});
    const glm::vec3 s = camera->worldToScreenPoint(rear, {1280, 720});
    ASSERT_GT(s.z, 0.0f);
    const glm::vec3 car = p.at(static_cast<int>(s.x), static_cast<int>(s.y));
    // The first page's model is a light neutral grey; sand and sky are not.
    EXPECT_LT(std::fabs(car.r - car.b), 0.12f) << car.r << " " << car.g << " " << car.b;
    EXPECT_GT(car.r, 0.3f);
    const glm::vec3 beside = p.at(static_cast<int>(s.x) + 300, static_cast<int>(s.y));
    EXPECT_GT(glm::length(car - beside), 0.1f) << "the car stands out from the ground";
    EXPECT_TRUE(bluish(p.at(400, 700))) << "sky above, beside the timer";
    EXPECT_GT(glyphPixels(p, "/LevelHud/Gameplay/Timer"), 80) << "the timer's glyphs";
    EXPECT_GT(screen->renderer()->stats().items, 5);
}

TEST_F(DrawingTest, PausePanelShowsItsButtons) {
    run("load 1\nframe 2\npress /LevelHud/Gameplay/PauseButton\nwait 0.6\n");
    const Pixels p = shot("draw_pause");
    EXPECT_GT(glyphPixels(p, "/LevelHud/Pause/Resume/Label"), 40) << "\"Resume\"";
    EXPECT_GT(glyphPixels(p, "/LevelHud/Pause/MainMenu/Label"), 40) << "\"Main menu\"";
}

TEST_F(DrawingTest, LevelClearPanelShowsItsTitle) {
    run("store level_selected 0\nload 1\nframe\nflag levelClear true\nwait 1.6\n");
    const Pixels p = shot("draw_level_clear");
    EXPECT_GT(glyphPixels(p, "/LevelHud/LevelClear/Title"), 100) << "\"Level clear\"";
    EXPECT_GT(glyphPixels(p, "/LevelHud/LevelClear/Next/Label"), 20) << "\"Next\"";
}

TEST_F(DrawingTest, LoadingScreenCoversTheViewAndFillsItsBar) {
    run("store level_selected 0\nload 1\nframe\nflag levelClear true\nwait 1.4\n"
        "press /LevelHud/LevelClear/Next\nwait 0.25\nexpect active "
        "/LevelHud/LoadingOverlay "
        "true\n");
    const Pixels p = shot("draw_loading");
    EXPECT_LT(glm::length(p.at(640, 400)), 0.05f) << "the overlay is black";
    const auto [lo, hi] = boxOf("/LevelHud/LoadingOverlay/Bar/Filler");
    const int y = (lo.y + hi.y) / 2;
    const glm::vec3 start = p.at(lo.x + 3, y), end = p.at(hi.x - 3, y);
    EXPECT_GT(start.r, 0.8f) << "the filled part is yellow";
    EXPECT_LT(end.r, 0.4f) << "the rest of the bar is still grey";
}

// Widgets built in code: fills, masks, wrapping and a sunlit box with its shadow.
TEST_F(DrawingTest, WidgetsFillClipAndWrap) {
    Engine& e = *engine;
    SceneObject& root = e.createObject("Canvas");
    root.add<Canvas>();
    const auto widget = [&](const char* name, SceneObject& parent, glm::vec2 pos,
                            glm::vec2 size) -> SceneObject& {
        SceneObject& o = e.createObject(name, &parent);
        RectTransform& rt = o.add<RectTransform>();
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setAnchoredPosition(pos);
        rt.setSizeDelta(size);
        return o;
    };
    // A bar filled half from the left.
    Image& bar = widget("Bar", root, {100, 600}, {400, 40}).add<Image>();
    bar.color = {1, 0, 0, 1};
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.5f;
    // A mask whose child reaches past it to the right.
    SceneObject& view = widget("View", root, {100, 400}, {200, 100});
    view.add<Image>().color = {0, 0, 1, 1};
    view.add<Mask>().showMaskGraphic = false;
    widget("Page", view, {0, 0}, {500, 100}).add<Image>().color = {0, 1, 0, 1};
    // A long text in a narrow box wraps into several lines.
    Text& text = widget("Words", root, {700, 300}, {200, 300}).add<Text>();
    text.text = "the quick brown fox jumps over the lazy dog";
    text.fontSize = 30;
    text.color = {1, 1, 1, 1};
    e.runFrame(1.0f / 60);
    const Pixels p = shot("draw_widgets");
    const glm::vec3 red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    EXPECT_LT(glm::length(p.at(150, 620) - red), 0.05f) << "filled half";
    EXPECT_GT(glm::length(p.at(450, 620) - red), 0.3f) << "unfilled half";
    EXPECT_LT(glm::length(p.at(150, 450) - green), 0.05f) << "inside the mask";
    EXPECT_GT(glm::length(p.at(450, 450) - green), 0.3f) << "clipped outside the mask";
    EXPECT_EQ(p.countNear({100, 400}, {300, 500}, blue, 0.1f), 0) << "the mask's own graphic is hidden";
    int rowsWithInk = 0;
    for (int y = 300; y < 600; ++y)
        rowsWithInk += p.countNear({700, y}, {900, y + 1}, glm::vec3(1.0f), 0.3f) > 0;
    EXPECT_GT(rowsWithInk, 3 * 20) << "at least three lines of about 20 inked rows each";
    EXPECT_LT(p.countNear({900, 300}, {1280, 600}, glm::vec3(1.0f), 0.3f), 5)
        << "no text past the box's width";
    // The drawn glyphs are the headless layout's: the inked pixels span its ink bounds, on screen.
    TextLayout layout;
    layout.lay(e.service<FontLibrary>().face(text.font), text, text.rectTransform()->rect());
    const glm::mat4 world = text.rectTransform()->object().transform.localToWorld();
    const glm::vec2 inkLo = glm::vec2(world * glm::vec4(layout.inkBounds().min, 0, 1));
    const glm::vec2 inkHi = glm::vec2(world * glm::vec4(layout.inkBounds().max(), 0, 1));
    glm::ivec2 lo{10000}, hi{-1};
    for (int y = 300; y < 600; ++y)
        for (int x = 700; x < 900; ++x)
            if (glm::length(p.at(x, y) - glm::vec3(1.0f)) < 0.2f) {
                lo = glm::min(lo, glm::ivec2(x, y));
                hi = glm::max(hi, glm::ivec2(x + 1, y + 1));
            }
    EXPECT_NEAR(lo.x, inkLo.x, 2.0f);
    EXPECT_NEAR(lo.y, inkLo.y, 2.0f);
    EXPECT_NEAR(hi.x, inkHi.x, 2.0f);
    EXPECT_NEAR(hi.y, inkHi.y, 2.0f);
}

namespace {
/** A 4 m box standing on sunlit ground; the screen points of its shadow and of ground in the sun. */
struct SunlitBox {
    glm::ivec2 shadow, sunlit;
    MeshRenderer* ground = nullptr;
};
SunlitBox makeSunlitBox(Engine& e) {
    const Camera& c = cameraAt(e, {0, 20, -20}, {0, 0, 0});
    MeshRenderer& ground = e.createObject("Ground").add<MeshRenderer>();
    ground.size = {60, 1, 60};
    ground.transform().setPosition({0, -0.5f, 0});
    MeshRenderer& box = e.createObject("Box").add<MeshRenderer>();
    box.size = {4, 4, 4};
    box.transform().setPosition({0, 4, 0});
    // The sun stands behind the camera and to the left: the shadow falls ahead, to the right of the box,
    // where the camera sees the ground past the box's right side.
    const glm::vec3 s = c.worldToScreenPoint({3.5f, 0.0f, 1.5f}, {1280, 720});
    const glm::vec3 lit = c.worldToScreenPoint({-15, 0, -8}, {1280, 720});
    return {glm::ivec2(s), glm::ivec2(lit), &ground};
}
} // namespace

TEST_F(DrawingTest, SunlitBoxCastsItsShadow) {
    Engine& e = *engine;
    const SunlitBox at = makeSunlitBox(e);
    e.runFrame(1.0f / 60);
    const Pixels p = shot("draw_shadow");
    const glm::vec3 dark = p.at(at.shadow.x, at.shadow.y);
    const glm::vec3 bright = p.at(at.sunlit.x, at.sunlit.y);
    EXPECT_LT(dark.g, bright.g - 0.2f) << "shadow " << dark.g << " against sunlit " << bright.g;
    EXPECT_GT(screen->renderer()->stats().shadowDraws, 0);
    screen->renderer()->setQuality(RenderQuality::Low);
    const Pixels low = shot("draw_shadow_low");
    const glm::vec3 flat = low.at(at.shadow.x, at.shadow.y);
    EXPECT_GT(flat.g, bright.g - 0.1f) << "low quality has no shadows";
}

TEST_F(DrawingTest, AGameStartedAtLowQualityShadowsOnceItIsHigh) {
    // The shadow map is made for the first frame that draws shadows, not with the renderer.
    Engine& e = *engine;
    e.service<Device>().setLowQuality(true); // as the options screen or a stored setting does
    const SunlitBox at = makeSunlitBox(e);
    e.runFrame(1.0f / 60);
    const Pixels low = shot("draw_shadow_low_first");
    EXPECT_EQ(screen->renderer()->stats().shadowDraws, 0);
    e.service<Device>().setLowQuality(false);
    e.runFrame(1.0f / 60);
    const Pixels high = shot("draw_shadow_high_later");
    EXPECT_GT(screen->renderer()->stats().shadowDraws, 0);
    const glm::vec3 bright = high.at(at.sunlit.x, at.sunlit.y);
    EXPECT_GT(low.at(at.shadow.x, at.shadow.y).g, bright.g - 0.1f) << "no shadow at low quality";
    EXPECT_LT(high.at(at.shadow.x, at.shadow.y).g, bright.g - 0.2f) << "the shadow at high quality";
}

TEST_F(DrawingTest, APixelBudgetCapsTheThreeDViewButTheFrameStillFillsTheScreen) {
    GlesRenderer& r = *screen->renderer();
    struct Case {
        long budget;
        RenderQuality quality;
        glm::ivec2 viewport, expected;
    };
    const float low = GlesRenderer::lowResolutionScale;
    const auto scaled = [low](int w, int h) { return glm::ivec2(glm::vec2(w, h) * low); };
    const Case cases[] = {
        {0, RenderQuality::High, {2532, 1170}, {2532, 1170}},               // no budget: the full screen
        {1688L * 780, RenderQuality::High, {844, 390}, {844, 390}},         // within it: untouched
        {1688L * 780, RenderQuality::High, {1688, 780}, {1688, 780}},       // exactly on it
        {1688L * 780, RenderQuality::High, {2532, 1170}, {1688, 780}},      // DPR 3 down to the DPR-2 size
        {1688L * 780, RenderQuality::Low, {2532, 1170}, scaled(1688, 780)}, // low quality lower still
        {1688L * 780, RenderQuality::Low, {844, 390}, scaled(844, 390)},    // low quality alone
        {1, RenderQuality::High, {1280, 720}, {1, 1}},                      // never below one pixel
    };
    for (const Case& c : cases) {
        r.setPixelBudget(c.budget);
        r.setQuality(c.quality);
        const glm::ivec2 got = r.sceneSizeFor(c.viewport);
        EXPECT_LE(std::abs(got.x - c.expected.x), 1) << c.budget << " " << c.viewport.x << ": " << got.x;
        EXPECT_LE(std::abs(got.y - c.expected.y), 1) << c.budget << " " << c.viewport.y << ": " << got.y;
    }
    // A quarter of the pixels: drawn at half size, scaled up over the whole screen, widgets sharp on top.
    r.setQuality(RenderQuality::High);
    r.setPixelBudget(1280L * 720 / 4);
    run("load 0\nframe 3\n");
    const Pixels p = shot("draw_main_menu_budget");
    for (const glm::ivec2 at : {glm::ivec2(5, 715), glm::ivec2(1275, 715), glm::ivec2(640, 650)})
        EXPECT_TRUE(bluish(p.at(at.x, at.y))) << "the sky reaches " << at.x << "," << at.y;
    EXPECT_GT(glyphPixels(p, "/Canvas/MainScreen/Drive/Label"), 60) << "\"DRIVE\" at full resolution";
    r.setPixelBudget(0);
}

TEST_F(DrawingTest, ShaderErrorsCarryTheDriversMessage) {
    GlProgram broken;
    std::string why;
    EXPECT_FALSE(broken.build(
        "broken", "#version 300 es\nvoid main() { gl_Position = vec4(nope); }\n",
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1); }\n", "", why));
    EXPECT_NE(why.find("shader broken: the vertex shader does not compile: "), std::string::npos) << why;
    EXPECT_NE(why.find("nope"), std::string::npos) << "the driver's message names the fault: " << why;
    GlProgram unlinked;
    EXPECT_FALSE(unlinked.build(
        "unlinked", "#version 300 es\nout float v;\nvoid main() { v = 1.0; gl_Position = vec4(0); }\n",
        "#version 300 es\nprecision mediump float;\nin vec2 v;\nout vec4 c;\nvoid main() { c = vec4(v, 0, "
        "1); }\n",
        "", why));
    EXPECT_NE(why.find("shader unlinked: the program does not link"), std::string::npos) << why;
}

TEST_F(DrawingTest, ALinkedProgramHoldsOnToNoShaders) {
    // An attached shader outlives glDeleteShader: the driver would keep its source and compiled form for
    // as long as the program lives.
    GlProgram program;
    std::string why;
    ASSERT_TRUE(program.build("plain", "#version 300 es\nvoid main() { gl_Position = vec4(0, 0, 0, 1); }\n",
                              "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = "
                              "vec4(1); }\n",
                              "", why))
        << why;
    GLint attached = -1, linked = GL_FALSE;
    glGetProgramiv(program.id(), GL_ATTACHED_SHADERS, &attached);
    glGetProgramiv(program.id(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(linked, GL_TRUE);
    // Still a program to draw with.
    glUseProgram(program.id());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glUseProgram(0);
}

TEST_F(DrawingTest, MissingMeshesAndPicturesWarnOnceAndShowPlaceholders) {
    Engine& e = *engine;
    SceneObject& cam = e.createObject("Camera");
    cam.transform.setPosition({0, 1, -6});
    cam.add<Camera>();
    MeshRenderer& ghost = e.createObject("Ghost").add<MeshRenderer>();
    ghost.mesh = MeshKind::Named;
    ghost.meshName = "no_such_model";
    ghost.size = {1, 1, 1};
    ghost.transform().setPosition({0, 1, 0});
    SceneObject& root = e.createObject("Canvas");
    root.add<Canvas>();
    SceneObject& icon = e.createObject("Icon", &root);
    RectTransform& rt = icon.add<RectTransform>();
    rt.setSizeDelta({100, 100});
    rt.setAnchoredPosition({-400, 0});
    Image& image = icon.add<Image>();
    image.sprite =
        Sprite(std::make_shared<SpriteAsset>(SpriteAsset{"Broken", {100, 100}, "sprites/Broken.png"}));
    for (int i = 0; i < 3; ++i)
        e.runFrame(1.0f / 60);
    int meshWarnings = 0, pictureWarnings = 0;
    for (const LogLine& l : e.log.lines()) {
        meshWarnings += l.text.find("no mesh \"no_such_model\"") != std::string::npos;
        pictureWarnings += l.text.find("picture \"Broken\"") != std::string::npos;
    }
    EXPECT_EQ(meshWarnings, 1);
    EXPECT_EQ(pictureWarnings, 1);
    const Pixels p = shot("draw_placeholders");
    const Camera& c = *cam.get<Camera>();
    const glm::vec3 s = c.worldToScreenPoint({0, 1, -0.5f}, {1280, 720});
    const glm::vec3 box = p.at(static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_FALSE(bluish(box)) << "a box stands in for the missing model";
    int magenta = 0;
    for (int y = 310; y < 410; ++y)
        for (int x = 190; x < 290; ++x) {
            const glm::vec3 q = p.at(x, y);
            magenta += q.r > 0.8f && q.g < 0.2f && q.b > 0.8f;
        }
    EXPECT_GT(magenta, 1000) << "the missing picture shows as a magenta checkerboard";
}

TEST_F(DrawingTest, ResizingLaysTheCanvasOutAgain) {
    run("load 0\nframe\n");
    const auto [lo0, hi0] = boxOf("/Canvas/Common/Coins");
    const glm::vec2 margin = glm::vec2(1280, 720) - glm::vec2(hi0);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 600);
    run("frame 2\n");
    EXPECT_EQ(engine->service<Device>().screenWidth(), 800);
    EXPECT_EQ(engine->service<Device>().screenHeight(), 600);
    const auto [lo, hi] = boxOf("/Canvas/Common/Coins");
    // Anchored to the new upper-right corner; the canvas scales down from its reference size, and with it
    // the margin.
    EXPECT_GE(hi.x, 800 - margin.x) << "anchored to the new upper-right corner";
    EXPECT_LT(hi.x, 800);
    EXPECT_GE(hi.y, 600 - margin.y);
    EXPECT_LT(hi.y, 600);
    const Pixels p = shot("draw_resized");
    EXPECT_EQ(p.width, 800);
    EXPECT_GT(glyphPixels(p, "/Canvas/MainScreen/VehicleName"), 100);
}

// The sea's grid is laid around the camera, finer near it: wherever the camera stands, on the plane or off
// it, the plane shows out to its edges and no further.
TEST_F(DrawingTest, TheSeaCoversItsWholePlaneWhereverTheCameraStands) {
    Engine& e = *engine;
    auto red = std::make_shared<Material>();
    red->shader = "sea";
    red->colour = {0.9f, 0.1f, 0.1f, 1.0f};
    MeshRenderer& sea = e.createObject("Sea").add<MeshRenderer>();
    sea.mesh = MeshKind::Plane;
    sea.size = {400, 1, 400}; // from -200 to 200
    sea.setSharedMaterial(red);
    Sky& air = e.createObject("Air").add<Sky>();
    air.fogStart = 5000; // no fog: the sea's own colour out to its edges
    air.fogEnd = 6000;
    SceneObject& cam = e.createObject("Camera");
    Camera& camera = cam.add<Camera>();
    struct Case {
        const char* where;
        glm::vec3 eye, target;
        std::vector<glm::vec3> sea, beyond;
    };
    const Case cases[] = {
        {"beyond a corner, off the plane",
         {330, 300, -330},
         {0, 0, 0},
         {{-185, 0, 185}, {185, 0, 185}, {0, 0, 0}},
         {{-215, 0, 215}, {215, 0, 215}}},
        {"at an edge, looking across",
         {0, 120, -195},
         {0, 0, 60},
         {{0, 0, 190}, {-60, 0, 100}, {0, 0, -60}},
         {{0, 0, 215}}},
        {"high above the middle",
         {0, 700, -1},
         {0, 0, 0},
         {{-190, 0, -190}, {190, 0, 190}, {-190, 0, 190}},
         {{-215, 0, 0}, {0, 0, 215}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        cam.transform.setPosition(c.eye);
        cam.transform.lookAt(c.target);
        e.runFrame(1.0f / 60);
        const Pixels p = shot(std::string("draw_sea_") + c.where);
        const auto at = [&](glm::vec3 w) {
            const glm::vec3 s = camera.worldToScreenPoint(w, {1280, 720});
            EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x < 1280 && s.y >= 0 && s.y < 720) << "in view";
            return p.at(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        for (const glm::vec3 w : c.sea) {
            const glm::vec3 colour = at(w);
            EXPECT_GT(colour.r, colour.b + 0.2f) << "the sea at " << w.x << ", " << w.z;
        }
        for (const glm::vec3 w : c.beyond) {
            const glm::vec3 colour = at(w);
            EXPECT_TRUE(bluish(colour)) << "the sky beyond the sea at " << w.x << ", " << w.z;
        }
    }
}

TEST_F(DrawingTest, AThousandRenderersInFourMaterialsTakeAFewDrawCalls) {
    Engine& e = *engine;
    Camera& camera = cameraAt(e, {0, 30, -40}, {0, 0, 20});
    std::vector<MaterialHandle> materials;
    for (glm::vec4 c :
         {glm::vec4(1, 0, 0, 1), glm::vec4(0, 1, 0, 1), glm::vec4(0, 0, 1, 1), glm::vec4(1, 1, 0, 1)}) {
        materials.push_back(std::make_shared<Material>());
        materials.back()->colour = c;
    }
    for (int i = 0; i < 1000; ++i) {
        MeshRenderer& r = e.createObject("Box").add<MeshRenderer>();
        r.transform().setPosition({(i % 40) * 2.0f - 40.0f, 0.5f, (i / 40) * 2.0f});
        r.mesh = i % 2 ? MeshKind::Box : MeshKind::Sphere;
        r.setSharedMaterial(materials[static_cast<std::size_t>(i % 4)]);
    }
    e.runFrame(1.0f / 60);
    shot("draw_thousand");
    const RenderStats& stats = screen->renderer()->stats();
    EXPECT_GT(stats.items, 500) << "most of them are in view";
    EXPECT_LE(stats.sceneDraws, 8) << "two meshes in four colours: instanced";
    EXPECT_LE(stats.drawCalls, 20);
    // Behind the camera nothing is drawn.
    camera.transform().lookAt({0, 30, -100});
    e.runFrame(1.0f / 60);
    EXPECT_EQ(screen->renderer()->stats().items, 0);
    EXPECT_EQ(screen->renderer()->stats().culled, 1000) << "frustum culling";
}

TEST_F(DrawingTest, ScreenshotsAreRealPicturesAtTheirSize) {
    // A folder of this process's own: other runs of the tests may be taking screenshots at the same time.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("shoreline_shots_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    Device& device = engine->service<Device>();
    device.setScreenshotFolder(folder);
    run("load 0\nframe\n");
    ASSERT_TRUE(device.captureScreenshot("ScreenShot-test.png", 2));
    run("frame\n");
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info((folder + "/ScreenShot-test.png").c_str(), &w, &h, &channels));
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);
    bool logged = false;
    for (const LogLine& l : engine->log.lines())
        logged = logged || l.text.find("screenshot written to " + folder) != std::string::npos;
    EXPECT_TRUE(logged) << "the log says where it went";
    std::filesystem::remove_all(folder);
}

TEST(DrawingNamedMesh, GltfMeshesDrawWithTheirVertexColours) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shoreline_named_mesh-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "meshes");
    // A big green quad as two triangles, positions and colours inline as a data URI.
    const float data[] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0, 0, 1,
                          0,  1,  0, 1, 0,  1, 0, 1, 0, 1,  0, 1, 0, 1};
    const std::uint16_t idx[] = {0, 1, 2, 0, 2, 3};
    std::string bytes(reinterpret_cast<const char*>(data), sizeof(data));
    bytes.append(reinterpret_cast<const char*>(idx), sizeof(idx));
    static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        encoded += b64[(v >> 18) & 63];
        encoded += b64[(v >> 12) & 63];
        encoded += i + 1 < bytes.size() ? b64[(v >> 6) & 63] : '=';
        encoded += i + 2 < bytes.size() ? b64[v & 63] : '=';
    }
    std::ofstream(dir / "meshes/Quad.gltf")
        << R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0}], "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2}]}],
      "buffers": [{"byteLength": )"
        << bytes.size() << R"(, "uri": "data:application/octet-stream;base64,)" << encoded << R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 64},
                      {"buffer": 0, "byteOffset": 112, "byteLength": 12}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [-5, -5, 0], "max": [5, 5, 0]},
                    {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC4"},
                    {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"}]})";
    GameEngineOptions options;
    options.contentDir = dir.string();
    TestEngine engine(options);
    WindowPresenter& screen = engine.service<WindowPresenter>();
    std::string why;
    ASSERT_TRUE(screen.open(WindowOptions{}, why)) << why;
    SceneObject& cam = engine.createObject("Camera");
    cam.transform.setPosition({0, 0, -10});
    cam.add<Camera>();
    auto unlit = std::make_shared<Material>();
    unlit->shader = "unlit";
    MeshRenderer& quad = engine.createObject("Quad").add<MeshRenderer>();
    quad.mesh = MeshKind::Named;
    quad.meshName = "Quad";
    quad.setSharedMaterial(unlit);
    engine.runFrame(1.0f / 60);
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(screen.renderer()->readPixels(128, 72, rgba));
    const std::uint8_t* centre = &rgba[(36 * 128 + 64) * 4];
    EXPECT_LT(centre[0], 30);
    EXPECT_GT(centre[1], 200) << "the file's vertex colour";
    EXPECT_LT(centre[2], 30);
    for (const LogLine& l : engine.log.lines())
        EXPECT_EQ(l.text.find("no mesh"), std::string::npos) << l.text;
    std::filesystem::remove_all(dir);
}

TEST_F(DrawingTest, ACasterBehindTheCameraStillShadowsTheView) {
    Engine& e = *engine;
    const Camera& c = cameraAt(e, {0, 10, -20}, {0, 0, 10});
    // A low evening sun behind the camera.
    SceneObject& sun = e.createObject("Sun");
    sun.transform.lookAt(glm::vec3(0.0f) - glm::normalize(glm::vec3(0.0f, 0.2f, -1.0f)));
    sun.add<Light>();
    MeshRenderer& ground = e.createObject("Ground").add<MeshRenderer>();
    ground.size = {100, 1, 100};
    ground.transform().setPosition({0, -0.5f, 0});
    // A block behind the camera, out of its view; its long shadow reaches forward into the view.
    MeshRenderer& block = e.createObject("Block").add<MeshRenderer>();
    block.size = {6, 6, 6};
    block.transform().setPosition({0, 3, -40});
    e.runFrame(1.0f / 60);
    const Pixels p = shot("draw_shadow_from_behind");
    EXPECT_EQ(screen->renderer()->stats().culled, 1) << "the block itself is not in view";
    const glm::vec3 shaded = c.worldToScreenPoint({0, 0, -9}, {1280, 720});
    const glm::vec3 lit = c.worldToScreenPoint({10, 0, -9}, {1280, 720});
    ASSERT_GT(shaded.y, 0.0f) << "the probe is in view";
    const glm::vec3 dark = p.at(static_cast<int>(shaded.x), static_cast<int>(shaded.y));
    const glm::vec3 bright = p.at(static_cast<int>(lit.x), static_cast<int>(lit.y));
    EXPECT_LT(dark.g, bright.g - 0.15f) << "shadow " << dark.g << " against sunlit " << bright.g;
}

TEST_F(DrawingTest, AFrameThatShowsAPictureForTheFirstTimeKeepsItsShadows) {
    // The ground's picture is read and uploaded in the frame that first draws it, while the shadow map is
    // bound for the view: that frame must look like the next one, shadows and all.
    Engine& e = *engine;
    MeshRenderer& ground = *makeSunlitBox(e).ground;
    e.runFrame(1.0f / 60);
    auto sand = std::make_shared<Material>();
    sand->texture = "sand";
    ground.setMaterial(sand);
    std::vector<std::uint8_t> first, next;
    ASSERT_TRUE(screen->renderer()->readPixels(320, 180, first));
    ASSERT_TRUE(screen->renderer()->readPixels(320, 180, next));
    ASSERT_EQ(first.size(), next.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += first[i] != next[i];
    EXPECT_EQ(differing, 0u) << "the first frame with the picture differs from the next one";
}

TEST_F(DrawingTest, AShadowEndsWhereItsCasterEndsBeyondTheShadowMap) {
    // A wall along the view, longer than the shadow map reaches: its shadow is a strip on the ground that
    // runs into the map's far edge. Past the wall's end the ground is lit, not the strip drawn on to the
    // horizon from the map's edge.
    Engine& e = *engine;
    const Camera& c = cameraAt(e, {-12, 14, -20}, {0, 0, 60});
    // The sun stands to the right, 45 degrees up: the wall's shadow falls to its left, as wide as it is tall.
    SceneObject& sun = e.createObject("Sun");
    sun.transform.lookAt(-glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f)));
    sun.add<Light>();
    MeshRenderer& ground = e.createObject("Ground").add<MeshRenderer>();
    ground.size = {400, 1, 400};
    ground.transform().setPosition({0, -0.5f, 0});
    MeshRenderer& wall = e.createObject("Wall").add<MeshRenderer>();
    wall.size = {1, 4, 110};
    wall.transform().setPosition({4, 2, 45}); // z from -10 to 100
    e.runFrame(1.0f / 60);
    const Pixels p = shot("draw_shadow_edge");
    const auto probe = [&](glm::vec3 world) {
        const glm::vec3 s = c.worldToScreenPoint(world, {1280, 720});
        EXPECT_TRUE(s.x > 0 && s.x < 1280 && s.y > 0 && s.y < 720)
            << "in view: " << world.x << ", " << world.z;
        return p.at(static_cast<int>(s.x), static_cast<int>(s.y)).g;
    };
    const float sunlit = probe({-6, 0, 20});
    EXPECT_LT(probe({1.5f, 0, 20}), sunlit - 0.15f) << "the wall's shadow, near";
    EXPECT_GT(probe({1.5f, 0, 115}), probe({-6, 0, 115}) - 0.05f) << "past the wall's end";
}

TEST_F(DrawingTest, ATextInAMissingFontWarnsOnceAndShowsBoxes) {
    Engine& e = *engine;
    SceneObject& root = e.createObject("Canvas");
    root.add<Canvas>();
    Text* texts[2];
    for (int i = 0; i < 2; ++i) {
        SceneObject& o = e.createObject("Label", &root);
        RectTransform& rt = o.add<RectTransform>();
        rt.setSizeDelta({400, 80});
        rt.setAnchoredPosition({0, i * 100.0f});
        texts[i] = &o.add<Text>();
        texts[i]->text = "HELLO";
        texts[i]->fontSize = 40;
        texts[i]->color = {1, 1, 1, 1};
        texts[i]->font = "NoSuchFont";
    }
    e.runFrame(1.0f / 60);
    e.runFrame(1.0f / 60);
    int warnings = 0;
    for (const LogLine& l : e.log.lines())
        warnings += l.text.find("font \"NoSuchFont\" does not load") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    const Pixels p = shot("draw_missing_font");
    EXPECT_GT(p.countNear({440, 320}, {840, 400}, glm::vec3(1.0f), 0.2f), 400) << "box glyphs stand in";
}

// ---- Readable screens: a probe for each fault the level HUD and the panels had ----

namespace {
/** The pixels within `tolerance` of `colour` in a box: their centre, their bounds and how many. */
struct Blob {
    glm::vec2 centre{0.0f}, lo{1e9f}, hi{-1e9f};
    int count = 0;
    /** For an arrow head: from where its pixels gather (the base) toward the middle of its bounds (the tip).
     */
    glm::vec2 pointing() const { return (lo + hi) * 0.5f - centre; }
};
Blob blobOf(const Pixels& p, glm::ivec2 lo, glm::ivec2 hi, glm::vec3 colour, float tolerance) {
    Blob b;
    glm::vec2 sum(0.0f);
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x)
            if (glm::length(p.at(x, y) - colour) < tolerance) {
                const glm::vec2 at(x, y);
                sum += at;
                b.lo = glm::min(b.lo, at);
                b.hi = glm::max(b.hi, at);
                ++b.count;
            }
    b.centre = b.count ? sum / static_cast<float>(b.count) : glm::vec2(lo + hi) * 0.5f;
    return b;
}
} // namespace

TEST_F(DrawingTest, MinimapShowsTheIslandWithThePlayerAndTheTarget) {
    run("load 1\nwait 1\n");
    const Pixels p = shot("draw_minimap");
    const auto [lo, hi] = boxOf("/MissionHud/Minimap/Window");
    const int area = (hi.x - lo.x) * (hi.y - lo.y);
    // The start of the first level lies on the beach: most of the window is sand, none of it a blank white.
    const int sand = p.countNear(lo, hi, glm::vec3(0.93f, 0.85f, 0.62f), 0.15f);
    EXPECT_GT(sand, area / 3) << "map pixels in the window";
    EXPECT_LT(p.countNear(lo, hi, glm::vec3(1.0f), 0.05f), area / 20) << "no blank white square";
    // The player's arrow in the middle of the window, and the target's marker inside it.
    const auto [plo, phi] = boxOf("/MissionHud/Minimap/Window/Map/PlayerIcon");
    const Blob icon = blobOf(p, plo, phi, glm::vec3(0.2f, 0.75f, 1.0f), 0.25f);
    const glm::vec2 at = icon.centre;
    EXPECT_GT(icon.count, 40) << "the player's icon shows";
    EXPECT_NEAR(at.x, (lo.x + hi.x) * 0.5f, 6.0f);
    EXPECT_NEAR(at.y, (lo.y + hi.y) * 0.5f, 6.0f);
    EXPECT_GT(p.countNear(lo, hi, glm::vec3(1.0f, 0.85f, 0.1f), 0.25f), 20) << "the target's marker shows";
}

TEST_F(DrawingTest, CheckpointFlagsStandInARowUnderTheTimer) {
    run("load 1\nwait 1\n");
    const Pixels p = shot("draw_checkpoint_flags");
    const auto [tlo, thi] = boxOf("/LevelHud/Gameplay/Timer");
    int previous = -1;
    for (int k = 0; k < 4; ++k) {
        const auto [lo, hi] = boxOf("/MissionHud/Icons/Icon" + std::to_string(k));
        EXPECT_GE(lo.x, 0);
        EXPECT_LE(hi.x, 1280);
        EXPECT_LE(hi.y, tlo.y + 1) << "under the timer";
        EXPECT_GT(lo.y, 360) << "in the upper half of the screen";
        EXPECT_GT(lo.x, previous) << "left to right";
        previous = lo.x;
        // The first flag is the armed one (green), the others wait (red); each shows its shape.
        const glm::vec3 colour = k == 0 ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        EXPECT_GT(p.countNear(lo, hi, colour, 0.35f), 30) << "flag " << k;
    }
}

TEST_F(DrawingTest, PanelLabelsStandInTheMiddleOfTheirButtonsOnEverySize) {
    for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(780, 360)}) {
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), size.x, size.y);
        run("load 1\nframe 2\npress /LevelHud/Gameplay/PauseButton\nwait 0.6\n");
        const Pixels p = shot("draw_pause_" + std::to_string(size.x));
        ASSERT_EQ(p.width, size.x);
        for (const char* button :
             {"/LevelHud/Pause/Resume", "/LevelHud/Pause/MainMenu", "/LevelHud/Pause/Rate"}) {
            const auto [outer, outerHi] = boxOf(button);
            EXPECT_GE(outer.y, 0) << button << " on screen";
            // inside the face's rounded ends, where only the face and the label show
            const glm::ivec2 inset((outerHi.x - outer.x) / 8, (outerHi.y - outer.y) / 5);
            const glm::ivec2 lo = outer + inset, hi = outerHi - inset;
            const Text* label = engine->findObject(std::string(button) + "/Label")->get<Text>();
            // the label's dark ink on the light face, anti-aliased edges included
            const Blob ink = blobOf(p, lo, hi, glm::vec3(label->color), 0.6f);
            const glm::vec2 at = ink.centre;
            EXPECT_GT(ink.count, 20) << button;
            EXPECT_NEAR(at.x, (lo.x + hi.x) * 0.5f, (hi.x - lo.x) * 0.08f) << button << " at " << size.x;
            EXPECT_NEAR(at.y, (lo.y + hi.y) * 0.5f, (hi.y - lo.y) * 0.2f) << button << " at " << size.x;
        }
    }
}

TEST_F(DrawingTest, GoalPointerPointsAtTheGoalAheadAndBehind) {
    run("load 1\nwait 1\n");
    const SceneObject* goal = engine->findObject("/Level/Course/CP0");
    ASSERT_TRUE(goal);
    // The pointer's arrow head points away from where its pixels gather.
    const auto pointing = [&](const Pixels& p) {
        // the arrow turns, so its corners come in any order
        auto [lo, hi] = boxOf("/MissionHud/Guide/GoalPointer/Arrow");
        std::tie(lo, hi) = std::make_pair(glm::min(lo, hi), glm::max(lo, hi));
        const Blob arrow = blobOf(p, lo, hi, glm::vec3(1.0f, 0.6f, 0.1f), 0.25f);
        EXPECT_GT(arrow.count, 40) << "the arrow shows";
        return arrow.pointing();
    };
    // Ahead, on the horizon under the top bar: the pointer stands below the bar, pointing up at it.
    const glm::vec2 up = pointing(shot("draw_pointer_ahead"));
    EXPECT_GT(up.y, 2.0f) << up.x << " " << up.y;
    // The vehicle turned round, 40 m short of the goal and facing away: it points down, at the bottom edge.
    const glm::vec3 g = goal->transform.position();
    run(fmt::format("move /Vehicle01 {} {} {} 180\nwait 2\n", g.x, g.y - 0.4f, g.z - 40.0f));
    const Pixels behind = shot("draw_pointer_behind");
    const glm::vec2 down = pointing(behind);
    EXPECT_LT(down.y, -2.0f) << down.x << " " << down.y;
    const auto [lo, hi] = boxOf("/MissionHud/Guide/GoalPointer");
    EXPECT_LT(hi.y, 360) << "at the bottom of the view";
    EXPECT_NE(engine->findObject("/MissionHud/Guide/GoalPointer/Distance")->get<Text>()->text, "");
}

TEST_F(DrawingTest, MinimapShowsWhereOnTheIslandThePlayerIs) {
    // The same map under the player's arrow wherever it goes: the sea far north, the grass of the hills in
    // the south.
    run("load 1\nwait 1\nmove /Vehicle01 0 2 300 0\nwait 0.3\n");
    const auto [lo, hi] = boxOf("/MissionHud/Minimap/Window");
    const int area = (hi.x - lo.x) * (hi.y - lo.y);
    const Pixels sea = shot("draw_minimap_sea");
    int blue = 0;
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x)
            blue += bluish(sea.at(x, y));
    EXPECT_GT(blue, area * 3 / 4) << "out at sea";
    run("move /Vehicle01 0 8 -150 0\nwait 0.3\n");
    const Pixels hills = shot("draw_minimap_hills");
    int green = 0;
    for (int y = lo.y; y < hi.y; ++y)
        for (int x = lo.x; x < hi.x; ++x) {
            const glm::vec3 c = hills.at(x, y);
            green += c.g > c.r + 0.05f && c.g > c.b + 0.1f;
        }
    EXPECT_GT(green, area / 4) << "on the hills";
}
