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

namespace {
/** The car's tuning with the ground and the engine holding it back, as the level vehicles have it. */
void holdingBack(VehicleController& car) {
    car.tuning.engineBrakeForce = 2600.0f;
    car.tuning.rollingResistance = 0.05f;
    car.tuning.restHoldSpeed = 2.0f;
}

/** A 5 degree slope down towards +Z through the origin. */
void slope(TestEngine& engine) {
    SceneObject& s = engine.createObject("Slope");
    s.tag = "Terrain";
    s.transform.setPositionAndRotation({0, -0.5f, 0}, quatFromEuler({5, 0, 0}));
    s.add<BoxCollider>().size = {200, 1, 200};
}
} // namespace

TEST_F(VehicleControllerTest, LetGoItSlowsToAStopWithoutRollingBack) {
    // Two cars side by side from about 50 km/h, one with the ground and the engine holding it back: the
    // light rolling brake alone lets the other roll on for well over a hundred metres.
    flatSand();
    VehicleController& plain = spawnCar({-10, 0.05f, 0});
    Pedals& plainPedals = *pedals;
    VehicleController& held = spawnCar({10, 0.05f, 0});
    holdingBack(held);
    VehicleInput gas;
    gas.throttle = 1.0f;
    plain.setInput(plainPedals, gas);
    held.setInput(*pedals, gas);
    float from[2] = {0, 0};
    VehicleController* cars[2] = {&plain, &held};
    Pedals* sources[2] = {&plainPedals, pedals};
    for (int i = 0; i < 60 * 20; ++i) {
        engine.runFrame(1.0f / 60.0f);
        for (int k = 0; k < 2; ++k)
            if (from[k] == 0.0f && cars[k]->forwardSpeed() >= 50.0f) {
                from[k] = cars[k]->transform().position().z;
                cars[k]->setInput(*sources[k], VehicleInput{});
            }
    }
    ASSERT_GT(from[0], 0.0f);
    ASSERT_GT(from[1], 0.0f);
    float slowest = held.forwardSpeed();
    for (int i = 0; i < 60 * 30; ++i) {
        engine.runFrame(1.0f / 60.0f);
        slowest = std::min(slowest, held.forwardSpeed());
    }
    EXPECT_GT(plain.transform().position().z - from[0], 100.0f);
    const float coasted = held.transform().position().z - from[1];
    EXPECT_LT(coasted, 40.0f);
    EXPECT_GT(coasted, 15.0f); // it still rolls on some way
    EXPECT_LT(held.currentSpeed(), 0.1f);
    EXPECT_GT(slowest, -0.5f) << "it never rolls backwards";
}

TEST_F(VehicleControllerTest, ParkedOnASlopeItStaysWhereItIsAndDrivesOffWhenAsked) {
    slope(engine);
    // Facing downhill and standing across the slope.
    for (const float heading : {0.0f, 90.0f}) {
        spawnCar({heading == 0.0f ? 0.0f : 20.0f, 0.2f, 0}, heading); // it settles onto the slope
        holdingBack(*car);
        seconds(1);
        const glm::vec3 parked = where();
        seconds(10);
        EXPECT_LT(glm::length(where() - parked), 0.01f) << "heading " << heading;
        EXPECT_TRUE(upright());
        // The hold lets go as soon as the engine drives.
        press(1.0f);
        seconds(2);
        EXPECT_GT(car->forwardSpeed(), 15.0f) << "heading " << heading;
        engine.destroy(*carObject);
    }
}

TEST_F(VehicleControllerTest, WithoutTheHoldACarLeftOnASlopeRollsAway) {
    slope(engine);
    spawnCar({0, 0.2f, 0});
    seconds(1);
    const glm::vec3 parked = where();
    seconds(5);
    EXPECT_GT(glm::length(where() - parked), 2.0f);
}
