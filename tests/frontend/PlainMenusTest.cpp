// The vehicle browser with nothing to browse, and its start handler's choice of scene.
#include "frontend/MainMenuManager.h"
#include "platform/core/Log.h"
#include "platform/core/StoredSettings.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {
// Each test has its own engine, so the stored vehicle choice and the captured log start anew.
struct PlainMenusTest : ::testing::Test {
    TestEngine engine;
    // `fields` is a whole JSON object, put into the text as it stands. /Car and /Levels are in the
    // scene whether or not the fields refer to them, so a test can name either. One frame runs
    // before the browser is returned, which is when its first warnings come.
    MainMenuManager& browser(const std::string& fields) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(
            R"({"objects": [{"name": "Menu", "components": [{"type": "MainMenuManager", "fields": )" +
                fields + R"(}]}, {"name": "Car"}, {"name": "Levels"}]})",
            "test.json", "Test", -1, &error);
        EXPECT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
        engine.runFrame(TestEngine::frameTime);
        return *engine.findObject("/Menu")->get<MainMenuManager>();
    }
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const LogLine& l : engine.log.lines())
            if (l.level == LogLine::Level::Warning) out.push_back(l.text);
        return out;
    }
};
} // namespace

TEST_F(PlainMenusTest, ABrowserWithoutVehiclesOrLevelsWarnsAndLeavesThingsAlone) {
    // No vehicles are listed, and /Levels is there but has no children, so both lists are empty.
    MainMenuManager& m = browser(R"({"levels": "/Levels"})");
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"/Menu: no vehicles to browse", "/Menu: no levels to choose from"}));
    // Cleared so that the second comparison sees only what the two calls below log: each warns
    // again and leaves the choice at 1.
    engine.log.clearCapture();
    m.ChangeCar(1);
    m.ChangeLevel(2);
    EXPECT_EQ(m.currentCar, 1);
    EXPECT_EQ(m.currentLevel, 1);
    EXPECT_EQ(engine.store().getInt("Car"), 1);
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"/Menu: no vehicles to browse", "/Menu: no levels to choose from"}));
}

TEST_F(PlainMenusTest, TheStartHandlerLoadsALocationInFreeRoamAndTheLevelOtherwise) {
    MainMenuManager& m = browser(R"({"cars": ["/Car"]})");
    struct Case {
        bool freeRoam;
        int location;
        int level;
        const char* scene;
    };
    // In free roam only the location counts: 1 and 2 have their own scenes, and other values, 0
    // and 7 included, give Valley. Otherwise only the level counts, so location 2 with level 3
    // gives Level3.
    const Case cases[] = {
        {true, 1, 4, "Desert"}, {true, 2, 4, "Mountains"}, {true, 3, 4, "Valley"},    {true, 7, 4, "Valley"},
        {true, 0, 4, "Valley"}, {false, 2, 3, "Level3"},   {false, 0, 12, "Level12"},
    };
    for (const Case& c : cases) {
        m.freeRoam = c.freeRoam;
        m.currentLevel = c.level;
        // Only the scene's name is asked for; nothing is loaded, so one browser serves all the
        // cases.
        EXPECT_EQ(m.sceneFor(c.location), c.scene) << c.location;
    }
}
