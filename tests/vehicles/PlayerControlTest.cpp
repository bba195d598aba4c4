/*
 * Builds small levels as scene text and checks how the player control sets them up and follows the
 * chain of destinations to its end. The level's children are the destinations, and the minimap's
 * single target entry points at the current one. Ending the chain empties that target list and
 * raises the engine's level-clear flag, so the tests watch both.
 */
#include "vehicles/PlayerControl.h"

#include "../missions/MissionKit.h"
#include "flow/GamePlayControl.h"
#include "platform/core/StoredSettings.h"
#include "platform/ui/Image.h"
#include "view/MiniMapRadar.h"

// A level with the car template, a minimap with one target entry and `destinations` children.
static std::string level(int destinations, bool withMap = true) {
    // For two destinations this gives {"name": "D0"}, {"name": "D1"}; for none the level gets an
    // empty child list.
    std::string children;
    for (int i = 0; i < destinations; ++i)
        children += std::string(i ? ", " : "") + R"({"name": "D)" + std::to_string(i) + "\"}";
    return std::string(R"({"name": "Start", "transform": {"position": [3, 0.6, 4], "rotation": [0, 90, 0]}},
      {"name": "Map", "components": [{"type": "RectTransform"}, {"type": "MiniMapRadar", "fields": {
         "targets": [{"transform": null, "icon": "./Icon"}]}}],
       "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
      {"name": "Level", "components": [{"type": "PlayerControl", "fields": {
         "playerCar": [{"prefab": "prefabs/vehicles/LevelCar.json"}], "playerPosition": "/Start", "miniMap": )") +
           (withMap ? "\"/Map\"" : "null") + R"(}}],
       "children": [)" +
           children + "]}";
}

struct PlayerControlTest : MissionKit {
    // The component is looked up on each call, so the result is still right after a test loads a
    // second level.
    MiniMapRadar& map() { return component<MiniMapRadar>("/Map"); }
};

TEST_F(PlayerControlTest, PlacesTheVehicleAndShowsOnlyTheFirstDestination) {
    engine.store().setInt("Car", 1);
    load(level(4));
    SceneObject& car = object("/Car");
    EXPECT_NEAR(glm::distance(car.transform.position(), glm::vec3(3, 0.6f, 4)), 0.0f, 0.05f);
    // The start is turned 90 degrees about Y, so a car that took over its rotation faces +X.
    EXPECT_NEAR(glm::dot(car.transform.forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-3f);
    EXPECT_EQ(map().player.get(), &car);
    // The entry's transform is null in the scene text; setting up the level fills it with the
    // first destination.
    EXPECT_EQ(map().targets[0].transform.get(), &object("/Level/D0"));
    EXPECT_TRUE(object("/Level/D0").activeSelf());
    for (const char* d : {"/Level/D1", "/Level/D2", "/Level/D3"})
        EXPECT_FALSE(object(d).activeSelf()) << d;
}

TEST_F(PlayerControlTest, TheEndOfTheChainHidesTheIconAndClearsTheLevelAndASecondEndOnlyClearsAgain) {
    engine.store().setInt("Car", 1);
    load(level(2));
    auto& control = component<PlayerControl>("/Level");
    control.ChangeDestination(&object("/Level/D1"));
    EXPECT_EQ(map().targets[0].transform.get(), &object("/Level/D1"));
    EXPECT_FALSE(GamePlayControl::levelClear(engine));
    control.ChangeDestination(nullptr);
    EXPECT_TRUE(map().targets.empty());
    EXPECT_FALSE(object("/Map/Icon").activeSelf());
    EXPECT_TRUE(GamePlayControl::levelClear(engine));
    // The flag is lowered by hand, or the second end of the chain could not be told from the
    // first.
    GamePlayControl::levelClear(engine) = false;
    control.ChangeDestination(nullptr); // the target list is empty now: only the flag
    EXPECT_TRUE(GamePlayControl::levelClear(engine));
    // Once the list has been emptied, a new destination does not bring an entry back.
    control.ChangeDestination(&object("/Level/D0"));
    EXPECT_TRUE(map().targets.empty());
}

TEST_F(PlayerControlTest, ALevelWithoutDestinationsOrWithoutAMinimapStillSetsUp) {
    engine.store().setInt("Car", 1);
    load(level(0));
    EXPECT_TRUE(map().targets.empty());
    EXPECT_FALSE(object("/Map/Icon").activeSelf());

    load(level(2, false));
    EXPECT_NE(engine.findObject("/Car"), nullptr);
    EXPECT_FALSE(object("/Level/D1").activeSelf());
    component<PlayerControl>("/Level").ChangeDestination(nullptr);
    EXPECT_TRUE(GamePlayControl::levelClear(engine));
}
