/*
 * Checks the guide to the next goal in two ways: the placing of the pointer as plain arithmetic on
 * screen positions, and the beacon, pointer and distance text in the loaded Level1. The level test
 * runs some frames first, compares with the positions of the checkpoint and the car, then takes
 * the goals away and expects both signs to hide.
 */
#include "missions/GoalGuide.h"

#include "flow/GamePlayControl.h"

#include "platform/core/SceneObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(GoalGuidePlace, StandsOverAGoalInViewAndAtTheEdgeTowardOneThatIsNot) {
    // A free area from (50, 50) to (1230, 470) of a 1280 x 720 screen (the top bar kept clear).
    const glm::vec2 lo{50, 50}, hi{1230, 470};
    struct Case {
        const char* what;
        // A negative depth is behind the camera, where the projection is mirrored: (640, 900, -5)
        // appears above but the pointer belongs at the bottom edge, y = 50.
        glm::vec3 goal; // screen pixels and depth
        bool inView;
        glm::vec2 at;
        // Degrees, with y growing upward: 0 points up, 90 left, -90 right and 180 down. A goal in
        // view is pointed at from above, hence 180.
        float angle;
    } cases[] = {
        {"ahead, in the free area", {700, 300, 20}, true, {700, 300}, 180},
        {"far to the right", {3000, 260, 20}, false, {1230, 260}, -90},
        {"to the left", {-500, 260, 20}, false, {50, 260}, 90},
        {"on the horizon, under the top bar", {640, 600, 20}, false, {640, 470}, 0},
        {"behind the camera, seen mirrored above", {640, 900, -5}, false, {640, 50}, 180},
    };
    // The free area's centre is (640, 260). A goal at (3000, 260) lies level with it, so only x is
    // cut, to 1230; one at (640, 600) lies straight above, so only y is cut, to 470.
    for (const Case& c : cases) {
        glm::vec2 at;
        float angle = 0.0f;
        EXPECT_EQ(GoalGuide::place(c.goal, lo, hi, at, angle), c.inView) << c.what;
        EXPECT_NEAR(at.x, c.at.x, 0.5f) << c.what;
        EXPECT_NEAR(at.y, c.at.y, 0.5f) << c.what;
        // the same direction, whatever turn of a full circle
        EXPECT_NEAR(std::remainder(angle - c.angle, 360.0f), 0.0f, 0.5f) << c.what << ": " << angle;
    }
}

TEST(GoalGuideLevel, TheBeaconStandsOnTheArmedCheckpointAndThePointerSaysHowFarItIs) {
    TestEngine engine;
    std::string error;
    ASSERT_TRUE(engine.service<SceneManager>().load("Level1", &error)) << error;
    engine.runFrames(10);
    const GoalGuide* guide = engine.findFirst<GoalGuide>();
    ASSERT_TRUE(guide);
    const SceneObject* first = engine.findObject("/Level/Course/CP0");
    ASSERT_TRUE(first && guide->beacon());
    EXPECT_TRUE(guide->beacon()->activeInHierarchy());
    // Only x and z are compared below, so the beacon may stand at another height than the
    // checkpoint.
    const glm::vec3 beacon = guide->beacon()->transform.position(), goal = first->transform.position();
    EXPECT_NEAR(beacon.x, goal.x, 1e-3f);
    EXPECT_NEAR(beacon.z, goal.z, 1e-3f);
    const SceneObject* car = guide->miniMap->player.get();
    ASSERT_TRUE(car);
    const glm::vec3 from = car->transform.position();
    // The distance is measured flat, without height, and rounded to whole metres: 30 along x and
    // 40 along z read "50 m".
    const int metres =
        static_cast<int>(std::lround(glm::length(glm::vec2(goal.x - from.x, goal.z - from.z))));
    EXPECT_EQ(guide->distance->text, std::to_string(metres) + " m");
    EXPECT_TRUE(guide->pointer->object().activeInHierarchy());

    // Cleared (no goal left): beacon and pointer hide.
    GamePlayControl::levelClear(engine) = true;
    // Switched off so that none of them can serve as the next goal; a path not found is passed
    // over.
    for (const char* cp : {"/Level/Course/CP0", "/Level/Course/CP1", "/Level/Course/CP2", "/Level/Course/CP3",
                           "/Level/Player/Finish"})
        if (SceneObject* o = engine.findObject(cp)) o->setActive(false);
    engine.runFrames(2);
    EXPECT_FALSE(guide->beacon()->activeInHierarchy());
    EXPECT_FALSE(guide->pointer->object().activeInHierarchy());
}

} // namespace
