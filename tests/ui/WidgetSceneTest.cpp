/*
 * Builds small scenes from JSON text and checks how sprites, images and button bindings behave
 * once loaded. The fixture writes a picture and a declaration file into a content folder and
 * starts an engine on it, so sprite lookups read real files. Scene text then goes through the
 * scene manager, which hands back either a scene or an error message. A built scene takes part in
 * frames and touches after it is passed to the engine. The clamp test at the end needs no content
 * and works on a bare engine.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <stb_image_write.h>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteLibrary.h"
#include "platform/ui/Ui.h"
#include "tests/store/StoreTestFolder.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestTouches.h"

namespace {
// Receives the button clicks. A scene file can name an operation because describe registers it
// under that text; the two fields then show which operations ran and with what argument.
struct Counter : Behaviour {
    int total = 0;
    std::string last;
    void describe(Describer& d) override {
        d.operation("Add", &Counter::Add);
        d.operation("Open_menu", &Counter::Open_menu);
    }
    void Add(int n) { total += n; }
    void Open_menu(std::string name) { last = name; }
};

// An engine whose content folder holds sprites/Dot.png (24 x 16) and a sprites.json.
struct WidgetSceneTest : ::testing::Test {
    StoreTestFolder folder;
    std::unique_ptr<Engine> engine;

    // The files come first and the engine last, since the engine is given the folder as its
    // content. Each test gets its own folder and engine, so lookups and log lines do not carry
    // over.
    void SetUp() override {
        std::filesystem::create_directories(folder.file("sprites"));
        // Four bytes a pixel, all 255, make an opaque white picture; a row is 24 * 4 = 96 bytes,
        // the stride passed to the writer.
        std::vector<unsigned char> pixels(24 * 16 * 4, 255);
        ASSERT_TRUE(stbi_write_png(folder.file("sprites/Dot.png").c_str(), 24, 16, 4, pixels.data(), 24 * 4));
        // Knob has a size and no picture; Broken gives text where a pair of numbers belongs. The
        // temporary stream closes at the end of the statement, so the text is on disk before the
        // engine starts.
        std::ofstream(folder.file("sprites/sprites.json"))
            << R"({"Knob": {"size": [64, 48]}, "Broken": {"size": "big"}})";
        GameEngineOptions options;
        options.contentDir = folder.path();
        engine = std::make_unique<TestEngine>(options);
        // Scene text refers to the type as "Counter", so it has to be registered before a scene
        // that uses it is built.
        engine->registry.add<Counter>("Counter");
    }
    // Gives null on failure, with the reason in error. The caller owns the scene until it moves it
    // into the engine.
    std::unique_ptr<Scene> build(const std::string& json, std::string& error) {
        return engine->service<SceneManager>().buildSceneFromText(json, "test.json", "Test", 1, &error);
    }
};
} // namespace

TEST_F(WidgetSceneTest, SpritesComeFromPicturesAndDeclarationsByPlainNamesOnly) {
    SpriteLibrary& sprites = engine->service<Ui>().sprites();
    const Sprite dot = sprites.find("Dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot.size(), glm::vec2(24, 16));
    // The asset's file tells the two kinds apart: Dot has one, while Knob, known from its
    // declaration alone, has an empty one.
    EXPECT_NE(dot.asset()->file, "");
    EXPECT_EQ(sprites.find("Dot"), dot);
    const Sprite knob = sprites.find("Knob");
    EXPECT_EQ(knob.size(), glm::vec2(64, 48));
    EXPECT_EQ(knob.asset()->file, "");

    // "../sprites/Dot" would lead back to the picture that does exist, so its refusal has to come
    // from the form of the name and not from a missing file.
    for (const char* name : {"Missing", "Broken", "../sprites/Dot", "/etc/passwd", ".hidden", ""}) {
        SCOPED_TRACE(name);
        // Declared inside the loop so that a message left by the previous name cannot satisfy the
        // check.
        std::string problem;
        EXPECT_FALSE(sprites.find(name, &problem));
        EXPECT_NE(problem, "");
    }
    // Each match adds one. The bad declaration must be reported exactly once, not zero times and
    // not again on lookup.
    int warnings = 0;
    for (const LogLine& l : engine->log.lines())
        warnings += l.text.find("\"Broken\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// With anchors and pivot at zero, the button covers x 100 to 300 and y 100 to 180, so the touch at
// (150, 120) lands inside it.
TEST_F(WidgetSceneTest, SceneFileNamesSpritesAndBindsButtonClicks) {
    std::string error;
    auto scene = build(R"({"objects": [
        {"name": "Hub", "components": [{"type": "Counter"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Buy", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                 "anchoredPosition": [100, 100], "sizeDelta": [200, 80]}},
            {"type": "Image", "fields": {"sprite": "Knob", "fillAmount": 2.5}},
            {"type": "Button", "fields": {"onClick": [
              {"target": "/Hub", "operation": "Add", "int": 7},
              {"target": "/Hub", "component": "Counter", "operation": "Open_menu", "text": "Store"}]}}]}]}
    ]})",
                       error);
    ASSERT_TRUE(scene) << error;
    engine->replaceScene(std::move(scene));
    TestTouches fingers(*engine);
    // Press and release fall in separate frames, so the button sees the finger held before it sees
    // it lifted.
    fingers.down({150, 120});
    engine->runFrame(1.0f / 60);
    fingers.up({150, 120});
    engine->runFrame(1.0f / 60);

    Counter& hub = *engine->findObject("/Hub")->get<Counter>();
    // One click runs both bindings, including the first, which names no component. A click counted
    // twice would give 14.
    EXPECT_EQ(hub.total, 7);
    EXPECT_EQ(hub.last, "Store");
    Image& image = *engine->findObject("/Canvas/Buy")->get<Image>();
    EXPECT_EQ(image.sprite.name(), "Knob");
    // The field keeps the 2.5 from the scene file; the limit applies to the value used for
    // drawing.
    EXPECT_EQ(image.fillAmount, 2.5f);
    EXPECT_EQ(image.drawnFill(), 1.0f);
    // Replaces the 200 x 80 from the scene file with the size declared for Knob.
    image.setNativeSize();
    EXPECT_EQ(image.rectTransform()->rect().size, glm::vec2(64, 48));
}

TEST_F(WidgetSceneTest, UnknownSpriteOrBindingShapeStopsTheSceneWithItsPlace) {
    std::string error;
    EXPECT_FALSE(build(R"({"objects": [{"name": "Icon", "components": [
                         {"type": "Image", "fields": {"sprite": "NoSuchSprite"}}]}]})",
                       error));
    // The message gives the object's path, then the component and field, so the author of a scene
    // can find the spot.
    EXPECT_NE(error.find("/Icon: Image.sprite"), std::string::npos) << error;
    EXPECT_NE(error.find("NoSuchSprite"), std::string::npos) << error;

    EXPECT_FALSE(build(R"({"objects": [{"name": "B", "components": [
                         {"type": "Button", "fields": {"onClick": [{"operation": "Add", "amount": 3}]}}]}]})",
                       error));
    EXPECT_NE(error.find("amount"), std::string::npos) << error;
}

TEST(ImageFill, DrawnFillIsClampedToZeroToOne) {
    // NaN has its own row because every ordered comparison with it is false, so a clamp built on
    // comparisons can let it through; here it must draw as empty.
    struct Case {
        float set, drawn;
    } cases[] = {{-0.5f, 0.0f},
                 {0.0f, 0.0f},
                 {0.3f, 0.3f},
                 {1.0f, 1.0f},
                 {1.7f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    TestEngine engine;
    Image& image = engine.createObject("Filler").add<Image>();
    for (const Case& c : cases) {
        // No frame runs between the write and the read, so the drawn fill has to follow the field
        // at once.
        image.fillAmount = c.set;
        EXPECT_EQ(image.drawnFill(), c.drawn) << c.set;
    }
}
