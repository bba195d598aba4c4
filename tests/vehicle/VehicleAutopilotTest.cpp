/*
 * Drives a simulated car with the autopilot towards trigger volumes and checks where, when and how
 * it stops. The bays write enter and leave lines into a journal shared through the fixture, which
 * gives evidence apart from the pilot's own report. A test lays the ground, spawns the car, places
 * a bay, attaches a pilot and runs frames until the pilot finishes or a limit passes. The last
 * test goes through the scenario runner's text commands instead.
 */
#include "tests/physics/PhysicsTestKit.h"
#include "tests/vehicle/VehicleTestKit.h"

#include <algorithm>
#include <sstream>

#include "platform/scenario/ScenarioRunner.h"
#include "platform/vehicle/VehicleAutopilot.h"

namespace {
// The journal belongs to the fixture; the bays' event logs hold a pointer to it and add their
// lines there.
struct VehicleAutopilotTest : VehicleTestKit {
    std::vector<std::string> journal;

    /** A parking bay: a trigger volume that writes down who enters and leaves. */
    SceneObject& bay(const glm::vec3& at) {
        SceneObject& o = engine.createObject("Bay");
        o.transform.setPosition(at);
        auto& box = o.add<BoxCollider>();
        box.isTrigger = true;
        box.size = {6, 3, 6};
        auto& log = o.add<EventLog>();
        log.journal = &journal;
        log.label = "Bay";
        return o;
    }

    // Needs a spawned car, since the pilot is added to the current car object.
    VehicleAutopilot& pilotTo(SceneObject& target, float giveUpAfter = 60.0f) {
        auto& p = carObject->add<VehicleAutopilot>();
        p.target = Ref<SceneObject>(target);
        p.giveUpAfter = giveUpAfter;
        return p;
    }

    // Returns quietly when the limit runs out, so callers must check arrived or gaveUp themselves.
    // A limit of 40 allows at most 2400 frames.
    void driveUntilDone(VehicleAutopilot& p, float limit) {
        for (int i = 0; i < static_cast<int>(limit * 60) && !p.finished(); ++i)
            engine.runFrame(1.0f / 60.0f);
    }

    // Counts whole-line matches, so a repeated enter event shows up as 2.
    int heard(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }
};
} // namespace

TEST_F(VehicleAutopilotTest, DrivesIntoATriggerAndStopsThere) {
    flatSand();
    spawnCar();
    SceneObject& target = bay({25, 1, 40});
    VehicleAutopilot& pilot = pilotTo(target);
    driveUntilDone(pilot, 40);
    ASSERT_TRUE(pilot.arrived()) << "still " << pilot.distance() << " units away after " << pilot.elapsed()
                                 << " s";
    EXPECT_LT(pilot.elapsed(), 20.0f);
    EXPECT_LT(car->currentSpeed(), 1.0f);
    // Height is left out because the bay's origin is one unit up; the stop radius is compared with
    // the distance along the ground.
    glm::vec3 off = where() - target.transform.position();
    off.y = 0;
    EXPECT_LE(glm::length(off), pilot.stopRadius + 0.01f);
    // Both of the car's colliders went in, each reported once; nothing left.
    EXPECT_EQ(heard("Bay enter Body"), 1);
    EXPECT_EQ(heard("Bay enter Cabin"), 1);
    // Counts cannot be negative, so a sum of zero means neither collider left.
    EXPECT_EQ(heard("Bay leave Body") + heard("Bay leave Cabin"), 0);
    EXPECT_TRUE(upright());
}

TEST_F(VehicleAutopilotTest, TurnsRoundForATargetBehindIt) {
    flatSand();
    spawnCar();
    // The car starts facing +Z, so z = -18 lies behind it, with 4 units to the side.
    SceneObject& target = bay({4, 1, -18});
    VehicleAutopilot& pilot = pilotTo(target);
    driveUntilDone(pilot, 60);
    EXPECT_TRUE(pilot.arrived()) << "still " << pilot.distance() << " units away after " << pilot.elapsed()
                                 << " s";
    EXPECT_EQ(heard("Bay enter Body"), 1);
}

TEST_F(VehicleAutopilotTest, GivesUpAfterItsTimeAndHoldsTheBrake) {
    flatSand();
    spawnCar();
    // Reaching 400 units in 5 seconds would take an average of 80 units a second, so time runs out
    // first.
    SceneObject& far = bay({0, 1, 400});
    VehicleAutopilot& pilot = pilotTo(far, 5.0f);
    driveUntilDone(pilot, 10);
    ASSERT_TRUE(pilot.gaveUp());
    // The tolerance is a little under two frames of 1/60 s.
    EXPECT_NEAR(pilot.elapsed(), 5.0f, 0.03f);
    // The pilot stays attached after giving up, and the car must come to rest with it in place.
    seconds(4);
    EXPECT_LT(car->currentSpeed(), 0.5f);
}

TEST_F(VehicleAutopilotTest, RunnerDriveCommandArrivesAndReports) {
    flatSand();
    spawnCar();
    // The script's commands refer to the car by this name.
    carObject->name = "Car";
    bay({-20, 1, 30});
    ScenarioRunner runner(engine);
    std::ostringstream err;
    const int code = runner.runText("drive Car Bay 40\n"
                                    "expect log \"drive Car: arrived at Bay\"\n"
                                    "drive Car Bay 1\n"
                                    "expect log \"drive Car: arrived at Bay\"\n"
                                    "drive Car Nowhere\n",
                                    "drive.scn", err);
    EXPECT_EQ(code, ScenarioRunner::broken) << err.str();
    EXPECT_NE(err.str().find("drive.scn:5:"), std::string::npos) << err.str();
    // Still one after two drives: the second did not take the car out and back in.
    EXPECT_EQ(heard("Bay enter Body"), 1);
    EXPECT_EQ(carObject->get<VehicleAutopilot>(), nullptr); // taken off again
}
