#include "tests/vehicle/VehicleTestKit.h"

#include <cmath>

namespace {
using VehicleControllerTest = VehicleTestKit;
}

TEST_F(VehicleControllerTest, SettlesOnItsWheelsAndStaysPut) {
    flatSand();
    spawnCar({0, 0.3f, 0});
    seconds(3);
    EXPECT_EQ(car->wheelsOnGround(), 4);
    EXPECT_TRUE(upright());
    EXPECT_LT(car->currentSpeed(), 0.1f);
    EXPECT_NEAR(where().x, 0.0f, 0.02f);
    EXPECT_NEAR(where().z, 0.0f, 0.05f);
    // The body stays clear of the sand: no contact between the two.
    EXPECT_GT(where().y, -0.15f);
}

TEST_F(VehicleControllerTest, FullThrottleReachesTopSpeedAndNoMoreOnFlatSand) {
    flatSand();
    spawnCar();
    press(1.0f);
    seconds(4);
    const float early = car->currentSpeed();
    EXPECT_GT(early, 30.0f); // brisk start
    seconds(16);
    EXPECT_GT(car->currentSpeed(), 84.0f);
    EXPECT_LT(car->currentSpeed(), 90.5f);
    EXPECT_NEAR(car->forwardSpeed(), car->currentSpeed(), 0.5f);
    EXPECT_TRUE(upright());
    EXPECT_NEAR(where().x, 0.0f, 0.5f); // straight ahead, along +Z
    EXPECT_GT(where().z, 300.0f);
}

TEST_F(VehicleControllerTest, BackwardThrottleBrakesThenReverses) {
    flatSand();
    spawnCar();
    press(1.0f);
    seconds(5);
    ASSERT_GT(car->forwardSpeed(), 40.0f);
    press(-1.0f);
    float lowest = car->forwardSpeed();
    for (int i = 0; i < 60 * 8; ++i) {
        engine.runFrame(1.0f / 60.0f);
        lowest = std::min(lowest, car->forwardSpeed());
        if (i == 60 * 2) {
            EXPECT_LT(car->forwardSpeed(), 15.0f); // it brakes hard first
        }
    }
    EXPECT_LT(car->forwardSpeed(), -15.0f); // then backs up
    EXPECT_GT(lowest, -21.0f);              // no faster than the reverse top speed
}

TEST_F(VehicleControllerTest, SwitchedOffTakesNoInputAndBrakesToAStop) {
    flatSand();
    spawnCar();
    press(1.0f, 0.5f);
    seconds(4);
    ASSERT_GT(car->currentSpeed(), 30.0f);
    car->setSwitchedOn(false);
    seconds(4);
    EXPECT_LT(car->currentSpeed(), 0.5f); // the same pedals are still down
    EXPECT_EQ(car->appliedInput().throttle, 0.0f);
    EXPECT_EQ(car->appliedInput().steer, 0.0f);
    const glm::vec3 stopped = where();
    seconds(2);
    EXPECT_LT(glm::length(where() - stopped), 0.05f);
    car->setSwitchedOn(true);
    seconds(2);
    EXPECT_GT(car->currentSpeed(), 10.0f);
}

TEST_F(VehicleControllerTest, SteeringTurnsRightForPositiveAndNarrowsWithSpeed) {
    flatSand();
    spawnCar();
    press(0.0f, 1.0f);
    seconds(1);
    EXPECT_NEAR(car->steerAngle(), 35.0f, 0.05f); // full lock at rest
    press(1.0f, 0.0f);
    seconds(18);
    ASSERT_GT(car->currentSpeed(), 80.0f);
    press(1.0f, 1.0f);
    seconds(0.5f);
    EXPECT_LT(car->steerAngle(), 13.0f); // the lock narrows towards 8 degrees at top speed
    EXPECT_GT(car->steerAngle(), 7.0f);
    // A slow right turn: the heading grows clockwise seen from above.
    press(0.0f, 0.0f, 1.0f);
    seconds(6);
    const float before = heading();
    press(0.4f, 1.0f);
    seconds(2);
    const float turned = std::fmod(heading() - before + 360.0f, 360.0f);
    EXPECT_GT(turned, 20.0f);
    EXPECT_LT(turned, 180.0f);
    EXPECT_TRUE(upright());
}

TEST_F(VehicleControllerTest, InputOfAGoneSourceStops) {
    flatSand();
    spawnCar();
    press(1.0f);
    seconds(2);
    engine.destroy(pedals->object());
    seconds(0.1f);
    EXPECT_EQ(car->appliedInput().throttle, 0.0f);
}

TEST_F(VehicleControllerTest, ClimbsAGentleDune) {
    // Sand with a dune across the way: it rises 5 units over 30 (about 9.5 degrees) and stays up.
    SceneObject& g = engine.createObject("Dunes");
    g.tag = "Terrain";
    g.transform.setPosition({-50, 0, -20});
    auto& t = g.add<TerrainCollider>();
    t.size = {100, 5.0f, 120};
    t.columns = 2;
    for (float h : {0.0f, 0.0f, 1.0f, 1.0f, 1.0f})
        t.heights.insert(t.heights.end(), {h, h});
    // rows at z = -20, 10, 40, 70, 100: flat to 10, up to 5 by 40, then flat on top
    spawnCar({0, 0.3f, 0});
    seconds(1);
    press(1.0f);
    seconds(7);
    EXPECT_GT(where().z, 45.0f);
    EXPECT_GT(where().y, 4.5f);
    EXPECT_GT(car->currentSpeed(), 40.0f); // it kept gaining speed on the way up
    EXPECT_TRUE(upright());
}
