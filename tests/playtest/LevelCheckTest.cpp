// The level rules of `shoreline check`: every shipped level keeps them, and each broken rule is named in a
// line of its own.
#include "tests/playtest/LevelFixture.h"

#include "game/LevelCheck.h"

#include <algorithm>

// One engine goes through all the levels in turn, so each load also has to replace the level
// before it.
TEST(LevelCheckTest, EveryShippedLevelKeepsTheRules) {
    TestEngine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    for (int index = 1; index <= 42; ++index) {
        ASSERT_TRUE(scenes.load(index)) << index;
        // The rules are judged after one frame, here and in the test below, and not on a scene
        // that was only just loaded.
        engine.runFrame(TestEngine::frameTime);
        std::vector<std::string> problems;
        // The text after << is evaluated only when the comparison fails, so front() is not called
        // on the empty list of a level that passes.
        EXPECT_EQ(checkLevel(engine, scenes.fileOf(std::to_string(index)), problems), 0) << problems.front();
    }
}

// Each case takes a shipped level, breaks one rule in its JSON, starts the result and looks for
// the line that names the fault. Other problems may be reported beside it without failing the
// case.
TEST(LevelCheckTest, EachBrokenRuleIsOneLine) {
    struct Case {
        const char* what;
        int scene;
        std::function<void(nlohmann::json&)> edit;
        const char* line;
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and the edits
    // would never reach the level.
    auto route = [](nlohmann::json& l) -> nlohmann::json& {
        return childObject(rootObject(l, "Level"), "Route");
    };
    // The HUD is found by the end of its prefab path. The [] operator adds a missing key instead
    // of failing, so a misspelled name here would edit nothing the game reads.
    auto gameplay = [](nlohmann::json& l) -> nlohmann::json& {
        return rootObject(l, "LevelHud.json")["overrides"]["."]["components"]["GamePlayControl"];
    };
    const Case cases[] = {
        {"a gate inside the fire tower", 5,
         [&](nlohmann::json& l) {
             // Children are picked by their place in the file, so reordering the route in the
             // shipped level changes which object is edited; the expected line names Gate0.
             route(l)["children"][0]["transform"]["position"] = {0, 1, -84};
         },
         "/Level/Route/Gate0: goal: inside or under /BeachIsland/FireTower/Shaft, not on the ground"},
        {"a parking zone smaller than the car", 5,
         [&](nlohmann::json& l) {
             route(l)["children"][2]["components"][0]["fields"]["size"] = {5, 4, 5};
         },
         "/Level/Route/Zone2: LevelClear: a zone 5.0 across for a vehicle"},
        {"a jet-ski checkpoint on the beach", 13,
         [](nlohmann::json& l) {
             childObject(rootObject(l, "Level"), "Course")["children"][1]["transform"]["position"] = {20, 1,
                                                                                                      40};
         },
         "/Level/Course/CP1: goal: /BeachIsland/Tile 4 under it at 1.0, not water deeper than the craft's "
         "minY"},
        {"a jet-ski course across the island", 15,
         [](nlohmann::json& l) {
             // D0 is moved but D1 is named, because the rule reports a blocked way at the point it
             // leads to.
             childObject(childObject(rootObject(l, "Level"), "Player"),
                         "D0")["transform"]["position"] = {-150, 1, 400};
         },
         "/Level/Player/D1: course: the way to it crosses /BeachIsland/"},
        {"the first level's place on the second place of its page", 20,
         [&](nlohmann::json& l) { gameplay(l)["level_int"] = 3; },
         "GamePlayControl.level_int: 3 in scene 20, which is level 2 of its page"},
        {"a timed level without a countdown", 20, [&](nlohmann::json& l) { gameplay(l)["levelTime"] = 0; },
         "GamePlayControl.levelTime: a timed level needs a countdown above 0"},
        {"a level without a price", 20, [&](nlohmann::json& l) { gameplay(l)["LevelPrice"] = 0; },
         "GamePlayControl.LevelPrice: must be more than 0"},
        {"a road vehicle that would drive on under the sea", 5,
         [](nlohmann::json& l) {
             childObject(rootObject(l, "Level"), "Player")["components"][0]["fields"]["playerCar"] = {
                 {{"prefab", "prefabs/vehicles/Car.json"}}};
         },
         "SinkInSea: a road vehicle that leaves the land would drive on under the sea"},
        {"a gate in the shallows, deeper than a car can go", 5,
         [&](nlohmann::json& l) {
             // The expected text stops after "-1." since lines are matched by substring, which
             // leaves the decimals of the measured ground height free.
             route(l)["children"][0]["transform"]["position"] = {0, -1.5, 93};
         },
         "/Level/Route/Gate0: goal: ground at -1."},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        // Read afresh for each case, so edits do not add up.
        nlohmann::json level = levelJson(c.scene);
        c.edit(level);
        startLevel(engine, c.scene, level);
        engine.runFrame(TestEngine::frameTime);
        std::vector<std::string> problems;
        checkLevel(engine, "Level.json", problems);
        const bool named = std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            // rfind with position 0 tests for a prefix: the line must start with the file name
            // given to checkLevel, and the expected text may stand anywhere in it.
            return p.rfind("Level.json: ", 0) == 0 && p.find(c.line) != std::string::npos;
        });
        EXPECT_TRUE(named) << c.what << ": " << (problems.empty() ? "no problem reported" : problems[0]);
    }
}
