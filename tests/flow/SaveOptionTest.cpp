#include "flow/SaveOption.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
// The options screen's save row as the prefab has it: the behaviour on a holder, the buttons and the
// message in the row it shows or hides.
const char* saveRow = R"({"objects": [{"name": "Save", "active": false, "components": [
      {"type": "SaveOption", "fields": {"row": "./Row", "message": "./Row/Message"}}],
    "children": [{"name": "Row", "children": [{"name": "Message", "components": [{"type": "Text"}]}]}]}]})";

struct SaveOptionTest : ::testing::Test {
    TestEngine engine;
    int exports = 0;
    int imports = 0;

    void SetUp() override {
        registerGame(engine.registry);
        std::string error;
        auto scene =
            engine.service<SceneManager>().buildSceneFromText(saveRow, "test.json", "Test", -1, &error);
        ASSERT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
    }
    Device& device() { return engine.service<Device>(); }
    SceneObject& save() { return *engine.findObject("/Save"); }
    SaveOption& option() { return *save().get<SaveOption>(); }
    SceneObject& row() { return *engine.findObject("/Save/Row"); }
    const std::string& message() { return engine.findObject("/Save/Row/Message")->get<Text>()->text; }
    void offerFiles() {
        device().setSaveFiles({[this] { ++exports; }, [this] { ++imports; }});
    }
};
} // namespace

TEST_F(SaveOptionTest, TheRowShowsOnlyWhereTheAppOffersSaveFiles) {
    save().setActive(true);
    EXPECT_FALSE(row().activeSelf());
    option().Export();
    option().Import(); // nothing happens where nothing is offered
    save().setActive(false);

    offerFiles();
    save().setActive(true);
    EXPECT_TRUE(row().activeSelf());
    option().Export();
    option().Import();
    option().Import();
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, 2);
}

TEST_F(SaveOptionTest, TheMessageShowsEachOutcomeOnceAndNotOnTheNextVisit) {
    offerFiles();
    device().setSaveMessage("Save imported"); // from before the screen opened
    save().setActive(true);
    engine.runFrames(2);
    EXPECT_EQ(message(), "");

    // An import that arrives while the screen is open, then a second with the same words.
    device().setSaveMessage("Not imported: not a save file (not a JSON object)");
    engine.runFrames(1);
    EXPECT_EQ(message(), "Not imported: not a save file (not a JSON object)");
    device().setSaveMessage("Save imported");
    engine.runFrames(1);
    EXPECT_EQ(message(), "Save imported");

    save().setActive(false);
    save().setActive(true);
    engine.runFrames(1);
    EXPECT_EQ(message(), "");
}
