#include "platform/input/DeviceTilt.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
const float sin20 = std::sin(20.0f * 3.14159265f / 180.0f);
}

TEST(DeviceTilt, GravityReadsInTheScreensFrameWhicheverWayThePhoneIsTurned) {
    struct Pose {
        const char* what;
        double beta, gamma, screenAngle;
        glm::vec3 expected;
    };
    const Pose poses[] = {
        {"flat on a table, upright screen", 0, 0, 0, {0, 0, -1}},
        {"standing upright", 90, 0, 0, {0, -1, 0}},
        {"landscape (turned left), standing", 0, -90, 90, {0, -1, 0}},
        {"landscape (turned left), right side dipped 20 degrees",
         20,
         -90,
         90,
         {sin20, -std::cos(0.349066f), 0}},
        {"landscape (turned right), standing", 0, 90, 270, {0, -1, 0}},
        {"landscape (turned right), right side dipped 20 degrees",
         -20,
         90,
         270,
         {sin20, -std::cos(0.349066f), 0}},
        {"landscape (turned right) as -90", -20, 90, -90, {sin20, -std::cos(0.349066f), 0}},
    };
    for (const Pose& p : poses) {
        const glm::vec3 g = DeviceTilt::down(p.beta, p.gamma, p.screenAngle);
        EXPECT_NEAR(g.x, p.expected.x, 1e-4) << p.what;
        EXPECT_NEAR(g.y, p.expected.y, 1e-4) << p.what;
        EXPECT_NEAR(g.z, p.expected.z, 1e-4) << p.what;
    }
}

TEST(DeviceTilt, TheCalibratedPoseIsStraightAheadWithADeadZoneAndASensitivity) {
    DeviceTilt tilt;
    tilt.deadZoneDegrees = 2.0f;
    // A player who holds the phone turned 10 degrees to the right when the level starts.
    tilt.calibrate();
    EXPECT_NEAR(tilt.read(10, -90, 90).x, 0.0f, 1e-5);
    EXPECT_NEAR(tilt.neutralRollDegrees(), 10.0f, 1e-3);
    EXPECT_NEAR(tilt.read(11.5, -90, 90).x, 0.0f, 1e-5) << "inside the dead zone";
    EXPECT_NEAR(tilt.read(8.5, -90, 90).x, 0.0f, 1e-5) << "inside the dead zone, to the left";
    // 20 degrees further right: 18 past the dead zone; to the left the same, mirrored.
    const float past18 = std::sin(18.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(tilt.read(30, -90, 90).x, past18, 1e-4);
    EXPECT_NEAR(tilt.read(-10, -90, 90).x, -past18, 1e-4);
    // Twice as sensitive: the same turn steers as far as twice the angle would.
    tilt.sensitivity = 2.0f;
    EXPECT_NEAR(tilt.read(30, -90, 90).x, std::sin(36.0f * 3.14159265f / 180.0f), 1e-4);
    // Calibrating again takes the next reading as the new straight ahead.
    tilt.calibrate();
    EXPECT_FALSE(tilt.calibrated());
    EXPECT_NEAR(tilt.read(30, -90, 90).x, 0.0f, 1e-5);
    EXPECT_TRUE(tilt.calibrated());
    EXPECT_LT(tilt.read(10, -90, 90).x, 0.0f) << "back to where the level started is now to the left";
}
