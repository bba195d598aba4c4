// A level scene whose data turns out bad while it is being loaded: the load fails frames after it began,
// and the hub must take its loading screen down again instead of waiting for ever.
#include "frontend/MenuManagerNew.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
const char* hubScene = R"({"objects": [
  {"name": "Hub", "components": [{"type": "MenuManagerNew", "fields": {
     "main_Screne_UI": "/Main", "Level_selection_Screne_UI": "/Levels", "Store_Screne_UI": "/Store",
     "Loading_Screne_UI": "/Loading", "common_UI": "/Common"}}]},
  {"name": "Main"}, {"name": "Levels", "active": false}, {"name": "Store", "active": false},
  {"name": "Loading", "active": false, "components": [{"type": "loading_script"}]},
  {"name": "Common"}]})";
// Well-formed, but its reference names nothing: found when the references are resolved, at the end.
const char* brokenLevel = R"({"objects": [
  {"name": "Coins", "components": [{"type": "total_money", "fields": {"mytext": "/Nowhere"}}]}]})";
} // namespace

TEST(HubLoadFailureTest, ALevelThatFailsWhileLoadingBringsBackTheLevelSelection) {
    SceneTestContent content;
    content.write("build.json", R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/Hub.json"},
                                              {"index": 1, "name": "Level1", "file": "scenes/Broken.json"}]})");
    content.write("scenes/Hub.json", hubScene);
    content.write("scenes/Broken.json", brokenLevel);
    GameEngineOptions options;
    options.contentDir = content.path();
    TestEngine engine(options);
    SceneManager& scenes = engine.service<SceneManager>();
    ASSERT_TRUE(scenes.load(0));
    engine.runFrames(2);
    MenuManagerNew& hub = *MenuManagerNew::instance(engine);
    hub.Open_menu("Level_Selection");
    hub.level_number = 1;
    hub.Open_menu("Loading");
    const auto shown = [&](const char* path) { return engine.findObject(path)->activeInHierarchy(); };
    EXPECT_TRUE(shown("/Loading"));
    EXPECT_FALSE(shown("/Common"));
    engine.runFrame(TestEngine::frameTime); // the load is under way, not failed yet
    EXPECT_TRUE(shown("/Loading"));
    engine.runSeconds(1.0f);
    EXPECT_EQ(scenes.activeIndex(), 0);
    EXPECT_FALSE(shown("/Loading"));
    EXPECT_TRUE(shown("/Levels"));
    EXPECT_TRUE(shown("/Common"));
    EXPECT_FALSE(shown("/Main"));
    bool warned = false;
    for (const LogLine& l : engine.log.lines())
        warned |= l.level == LogLine::Level::Warning && l.text.rfind("level scene 1 did not load: ", 0) == 0;
    EXPECT_TRUE(warned);
}
