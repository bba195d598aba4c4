/*
 * Follows one Environment and one Effects object from the menu through a level loaded twice and
 * back to the menu. Each load builds a scene from text, makes it current and runs a frame, after
 * which the copies that came with it must be gone and instance() must still give the first ones.
 * LevelsPosition and MainMenuPosition are called only after a load, and they change where the kept
 * Environment stands but not its rotation or scale.
 */
#include "flow/EffectSynching.h"
#include "flow/EnvironmentDontDestroy.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <vector>

namespace {
// The main menu carries the environment at its menu placement; a level carries its own copy elsewhere.
const char* menuScene = R"({"objects": [
  {"name": "Environment", "transform": {"position": [0, 0, 250], "rotation": [0, 30, 0], "scale": [2, 2, 2]},
   "components": [{"type": "EnvironmentDontDestroy"}], "children": [{"name": "Sea"}]},
  {"name": "Effects", "components": [{"type": "EffectSynching"}]},
  {"name": "Menu"}]})";
// This copy has its own position and no rotation or scale, so if its placement were taken over,
// the checks on the kept object would show it.
const char* levelScene = R"({"objects": [
  {"name": "Environment", "transform": {"position": [5, 1, 5]},
   "components": [{"type": "EnvironmentDontDestroy"}], "children": [{"name": "Sea"}]},
  {"name": "Effects", "components": [{"type": "EffectSynching"}]},
  {"name": "Level"}]})";

struct EnvironmentTest : ::testing::Test {
    TestEngine engine;
    // The scene texts name component types as strings, so the types have to be registered before
    // the first load.
    void SetUp() override { registerGame(engine.registry); }

    void load(const char* text) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(text, "test.json", "Test", -1, &error);
        // A failure here leaves load only; the calling test goes on with the scene it had.
        ASSERT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
        engine.runFrame(1.0f / 60.0f);
    }
    template <class T> std::size_t copies() {
        std::vector<T*> all;
        engine.findAll(all, true);
        return all.size();
    }
};

void expectNear(const glm::vec3& actual, const glm::vec3& wanted) {
    EXPECT_NEAR(actual.x, wanted.x, 1e-4f);
    EXPECT_NEAR(actual.y, wanted.y, 1e-4f);
    EXPECT_NEAR(actual.z, wanted.z, 1e-4f);
}
} // namespace

TEST_F(EnvironmentTest, TheFirstEnvironmentIsKeptAndMovesBetweenItsTwoPlacements) {
    load(menuScene);
    Ref<EnvironmentDontDestroy> first = EnvironmentDontDestroy::instance(engine);
    Ref<EffectSynching> effects = EffectSynching::instance(engine);
    ASSERT_TRUE(first);
    ASSERT_TRUE(effects);
    SceneObject& environment = first->object();
    // replaceScene swaps the current scene, so living in the kept scene is what lets these objects
    // outlast it.
    EXPECT_EQ(&environment.scene(), &engine.keptScene());
    EXPECT_EQ(&effects->object().scene(), &engine.keptScene());
    expectNear(first->originalPosition, {0, 0, 250});
    // Taken before any level is loaded, to compare with after both runs.
    const glm::quat rotation = environment.transform.rotation();

    // A level, started twice (a restart): the level's copies go, the game manager's call moves the first.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        load(levelScene);
        ASSERT_TRUE(engine.findObject("/Level"));
        EXPECT_EQ(EnvironmentDontDestroy::instance(engine), first);
        EXPECT_EQ(EffectSynching::instance(engine), effects);
        EXPECT_EQ(copies<EnvironmentDontDestroy>(), 1u);
        EXPECT_EQ(copies<EffectSynching>(), 1u);
        EnvironmentDontDestroy::instance(engine)->LevelsPosition();
        // The kept object goes to the origin, not to the (5, 1, 5) of the level's own copy.
        expectNear(environment.transform.position(), {0, 0, 0});
        // Moving must not overwrite the remembered placement, which is where the menu expects the
        // object again.
        expectNear(first->originalPosition, {0, 0, 250});
    }
    // The dot product of equal rotations is 1 or -1, as q and -q turn alike.
    EXPECT_LT(1.0f - std::abs(glm::dot(environment.transform.rotation(), rotation)), 1e-6f);
    expectNear(environment.transform.lossyScale(), {2, 2, 2});
    EXPECT_TRUE(environment.findChild("Sea"));

    // Back in the main menu the hub's call puts it where it stood when the app started.
    load(menuScene);
    EXPECT_EQ(EnvironmentDontDestroy::instance(engine), first);
    EXPECT_EQ(copies<EnvironmentDontDestroy>(), 1u);
    EXPECT_EQ(copies<EffectSynching>(), 1u);
    EnvironmentDontDestroy::instance(engine)->MainMenuPosition();
    expectNear(environment.transform.position(), {0, 0, 250});
    // The path must lead to the kept object and not to the copy from the second menu load.
    EXPECT_EQ(engine.findObject("/Environment"), &environment);
}
