// The playtest drives the shipped levels through their own mission behaviours; a level that cannot be won
// is reported with the reason.
#include "tests/playtest/LevelFixture.h"

#include "flow/GamePlayControl.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StoredSettings.h"
#include "progress/Progress.h"

#include <vector>

namespace {
const std::string page2stage = "stage3";
} // namespace

TEST(PlaytestTest, ARescueRunIsWonGoalByGoalThroughTheLevelsOwnFlow) {
    // Scene 7: to the gate, stay in the pickup zone while the patient is taken in, then park at the hospital.
    TestEngine engine;
    startLevel(engine, 7, levelJson(7));
    PlaytestResult r;
    playLoadedLevel(engine, testPlaytestOptions(), r);
    EXPECT_TRUE(r.cleared) << r.failure;
    EXPECT_EQ(r.goals,
              (std::vector<std::string>{"/Level/Route/Gate0", "/Level/Route/Pickup1", "/Level/Route/Zone2"}));
    EXPECT_TRUE(r.timed);
    EXPECT_GE(r.timeLeftShare, 0.2f);
    EXPECT_FALSE(engine.findObject("/Level/Person1")->activeSelf()) << "the patient was picked up";
    // The clear went through the gameplay controller: the page's stage rose and the level paid.
    EXPECT_EQ(engine.store().getInt(page2stage), 1);
    EXPECT_GT(engine.store().getInt(ProgressKeys::money), 0);
}

TEST(PlaytestTest, EveryKindOfLevelIsWon) {
    struct Case {
        int scene;
        std::vector<std::string> goals;
    };
    const Case cases[] = {
        // A checkpoint chain whose end reveals the final destination.
        {25, {"/Level/Course/CP0", "/Level/Player/Finish"}},
        // A destination chain over the sea, by jet ski.
        {15, {"/Level/Player/D0", "/Level/Player/D1"}},
        // A valet level: the opening hands the car over, then the keys, then the parking bay.
        {12, {"/Level/Route/Pickup0", "/Level/Route/Zone1"}},
    };
    for (const Case& c : cases) {
        const PlaytestResult r = playtestLevel(testPlaytestOptions(), c.scene);
        EXPECT_TRUE(r.cleared) << c.scene << ": " << r.failure;
        EXPECT_EQ(r.goals, c.goals) << c.scene;
        EXPECT_GT(r.timeUsed, 5.0f) << c.scene << ": a level is driven, not cleared at once";
    }
}

TEST(PlaytestTest, ALevelThatCannotBeWonSaysWhy) {
    struct Case {
        const char* what;
        int scene;
        std::function<void(nlohmann::json&)> edit;
        const char* reason;
    };
    const Case cases[] = {
        {"a wall across the way to the first checkpoint", 1,
         [](nlohmann::json& l) {
             l["objects"].push_back(
                 {{"name", "Barrier"},
                  {"transform", {{"position", {0, 2, 8}}}},
                  {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {40, 4, 1}}}}}}}});
         },
         "a failure trigger fired on touching Barrier"},
        {"a countdown too short for the course", 2,
         [](nlohmann::json& l) {
             rootObject(l, "LevelHud.json")["overrides"]["."]["components"]["GamePlayControl"]["levelTime"] =
                 8;
         },
         "the countdown ran out"},
        {"a final destination that is not one", 4,
         [](nlohmann::json& l) {
             nlohmann::json& finish = childObject(childObject(rootObject(l, "Level"), "Player"), "Finish");
             finish["components"].erase(1); // its DestinationScript
         },
         "the level offers no goal to drive to"},
    };
    for (const Case& c : cases) {
        TestEngine engine;
        nlohmann::json level = levelJson(c.scene);
        c.edit(level);
        startLevel(engine, c.scene, level);
        PlaytestResult r;
        playLoadedLevel(engine, testPlaytestOptions(), r);
        EXPECT_FALSE(r.cleared) << c.what;
        EXPECT_NE(r.failure.find(c.reason), std::string::npos) << c.what << ": " << r.failure;
        EXPECT_FALSE(GamePlayControl::levelClear(engine)) << c.what;
    }
}
