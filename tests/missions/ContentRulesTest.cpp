/*
 * Feeds small scenes to the content check and compares the problem lines it returns, word for word
 * where possible. Most tests build a scene from text and check it without installing it, so no
 * frame runs and no behaviour changes the data first. One test calls the vehicle rules directly on
 * objects made in code, and the last goes through checkAll with a content directory on disk, which
 * shows that the same rules run for the scenes listed in build.json.
 */
#include "MissionKit.h"
#include "platform/core/ContentCheck.h"
#include "tests/support/TestEngine.h"
#include "vehicles/PlayerControl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// The content rules of the mission, vehicle and minimap behaviours, as `shoreline check` prints them.
struct ContentRulesTest : MissionKit {
    // Returns one line per problem, each starting with the path given to checkSceneContent and not
    // with the name given to the builder. A text that does not build fails the test here and gives
    // an empty list, so an empty result counts as a pass only together with that expectation.
    std::vector<std::string> check(const std::string& objects) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(R"({"objects": [)" + objects + "]}",
                                                                       "test.json", "Test", -1, &error);
        EXPECT_TRUE(scene) << error;
        std::vector<std::string> problems;
        if (scene) checkSceneContent(*scene, "content/scenes/Test.json", problems);
        return problems;
    }
};

// This is a whole "children" member, so an object it is pasted into cannot have another children
// list.
static const char* marker = R"("children": [{"name": "M", "components": [{"type": "MeshRenderer"}]}])";

TEST_F(ContentRulesTest, BrokenScenesGetOneLinePerRuleWithFileObjectAndField) {
    // Each object breaks at least one rule. In Chain, A has a marker but is listed twice, and B
    // has no marker; the duplicate still counts, hence 2 icons for 3 checkpoints. Using /Icon
    // twice is no problem. In Route, Zone lacks only the Mid_Level_Checkpoint flag its LevelClear
    // needs, while Bare breaks two rules and gets two lines.
    const std::string objects = std::string(R"(
      {"name": "Icon"},
      {"name": "Chain", "components": [{"type": "CheckPoints", "fields": {
         "checkPoints": ["./A", "./B", "./A"], "checkPointsIcons": ["/Icon", "/Icon"]}}],
       "children": [{"name": "A", "components": [{"type": "Checkpoint"}], )") +
                                marker + R"(},
                    {"name": "B", "components": [{"type": "Checkpoint"}]}]},
      {"name": "Route", "components": [{"type": "mycheckpoints", "fields": {"checkPointsIcons": ["/Icon"]}}],
       "children": [{"name": "Zone", "components": [{"type": "Subcheckpoint"}, {"type": "LevelClear", "fields": {"oneWay": true}}], )" +
                                marker + R"(},
                    {"name": "Bare"}]},
      {"name": "Map", "components": [{"type": "MiniMapRadar", "fields": {"terrainScale": [1000, 0]}},
                                     {"type": "SimpleMiniMap", "fields": {"terrainScale": [-5, 10]}}]},
      {"name": "Level", "components": [{"type": "PlayerControl"}]},
      {"name": "Rings", "components": [{"type": "CheckPointsControl"}], "children": [{"name": "Stone"}]})";
    // List positions in the messages count from 0, so the second A is checkPoints[2] and points
    // back to [0].
    const std::vector<std::string> wanted = {
        "content/scenes/Test.json: /Chain: CheckPoints.checkPointsIcons: 2 icons for 3 checkpoints",
        "content/scenes/Test.json: /Chain: CheckPoints.checkPoints[1]: /Chain/B has no marker mesh",
        "content/scenes/Test.json: /Chain: CheckPoints.checkPoints[2]: /Chain/A is listed twice (also at "
        "[0])",
        "content/scenes/Test.json: /Route: mycheckpoints.checkPointsIcons: 1 icons for 2 children",
        "content/scenes/Test.json: /Route: mycheckpoints: /Route/Bare carries no Subcheckpoint",
        "content/scenes/Test.json: /Route: mycheckpoints: /Route/Bare has no marker mesh",
        "content/scenes/Test.json: /Route/Zone: LevelClear: its Subcheckpoint must have Mid_Level_Checkpoint "
        "true, "
        "or driving in clears the child with no stay",
        "content/scenes/Test.json: /Map: MiniMapRadar.terrainScale: both components must be above 0",
        "content/scenes/Test.json: /Map: SimpleMiniMap.terrainScale: both components must be above 0",
        "content/scenes/Test.json: /Level: PlayerControl.playerCar: no vehicle template",
        "content/scenes/Test.json: /Rings: CheckPointsControl: /Rings/Stone carries no Ring",
    };
    std::vector<std::string> got = check(objects);
    // The lines are looked up one by one, so their order is free and a failure names the missing
    // line.
    for (const std::string& line : wanted)
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << "missing: " << line;
    // Catches lines beyond the wanted ones, which the search above would not notice.
    EXPECT_EQ(got.size(), wanted.size()) << ::testing::PrintToString(got);
}

TEST_F(ContentRulesTest, VehicleTemplatesFollowTheTagRule) {
    // The bare car prefab has its tags right but no FireworkScript; the level's car has everything.
    std::vector<std::string> got =
        check(R"({"name": "Level", "components": [{"type": "PlayerControl", "fields": {
        "playerCar": [{"prefab": "prefabs/vehicles/LevelCar.json"}, {"prefab": "prefabs/vehicles/Car.json"}]}}]})");
    // An assertion and not an expectation, because got[0] is read next and an empty list has no
    // such element.
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
    EXPECT_EQ(
        got[0],
        "content/scenes/Test.json: /Level: PlayerControl.playerCar[1]: root /Car carries no FireworkScript");

    // Here the tag is on the wrong level: the root has to be "Player" and its colliders
    // "PlayerCar".
    SceneObject& van = engine.createObject("Van");
    van.tag = "PlayerCar";
    SceneObject& hull = engine.createObject("Hull", &van);
    hull.add<BoxCollider>();
    const std::vector<std::string> wanted = {
        "root /Van is tagged \"PlayerCar\", not \"Player\"", "root /Van carries no RigidBody",
        "root /Van carries no FireworkScript", "root /Van carries no AudioSource",
        "collider /Van/Hull is tagged \"Untagged\", not \"PlayerCar\""};
    // Called directly, the rules return bare messages without file, object or field in front.
    // Whole lists are compared, so the order counts too: first the root's tag and components, then
    // the colliders.
    EXPECT_EQ(PlayerControl::vehicleProblems(van), wanted);
}

TEST_F(ContentRulesTest, GoodMissionDataPasses) {
    // The same layout as in the broken scene with the faults mended: one icon for each checkpoint
    // and zone, a marker under both, and the flag set beside the one-way LevelClear.
    const std::string objects = std::string(R"(
      {"name": "Icon"},
      {"name": "Chain", "components": [{"type": "CheckPoints", "fields": {"checkPoints": ["./A"], "checkPointsIcons": ["/Icon"]}}],
       "children": [{"name": "A", "components": [{"type": "Checkpoint"}], )") +
                                marker + R"(}]},
      {"name": "Route", "components": [{"type": "mycheckpoints", "fields": {"checkPointsIcons": ["/Icon"]}}],
       "children": [{"name": "Zone", "components": [{"type": "Subcheckpoint", "fields": {"Mid_Level_Checkpoint": true}},
                                                    {"type": "LevelClear", "fields": {"oneWay": true}}], )" +
                                marker + R"(}]})";
    // The second check() runs only when the expectation fails, to print the lines.
    EXPECT_TRUE(check(objects).empty()) << ::testing::PrintToString(check(objects));
}

TEST(ContentRulesCheck, TheCheckOfEveryBuiltSceneRunsTheRules) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shoreline-content-rules-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the engine reads it.
    std::ofstream(dir / "build.json")
        << R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/Menu.json"}]})";
    // Zero is the edge of the rule: both components must be above 0, so [0, 1] fails on the first.
    std::ofstream(dir / "scenes/Menu.json")
        << R"({"objects": [{"name": "Map", "components": [{"type": "SimpleMiniMap", "fields": {"terrainScale": [0, 1]}}]}]})";
    GameEngineOptions options;
    options.contentDir = dir.string();
    TestEngine engine(options);
    // The game's types must be registered before checkAll meets a scene that names SimpleMiniMap.
    registerGame(engine.registry);
    std::vector<std::string> problems;
    EXPECT_FALSE(engine.service<SceneManager>().checkAll(problems));
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    // Searched as a fragment, so a directory in front of the scene's path does not matter.
    EXPECT_NE(problems[0].find(
                  "scenes/Menu.json: /Map: SimpleMiniMap.terrainScale: both components must be above 0"),
              std::string::npos)
        << problems[0];
    std::filesystem::remove_all(dir);
}
