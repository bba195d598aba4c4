/*
 * Runs one-line and short scripts through a ScenarioRunner to check the commands that inspect or
 * change scene objects, the activity indicator and ad requests. The fixture builds a small scene
 * whose turn and scales make local and world values differ, and run() returns the script's exit
 * code while the message stays in err. A check that does not hold gives failed, whereas a line
 * that cannot be carried out gives broken, and the tests keep the two apart.
 */
#include "platform/scenario/ObjectCommands.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/scenario/ScenarioRunner.h"

// Has no fields or operations; it exists so that the add command has a registered type to attach
// by name.
struct Beacon : Behaviour {};

struct ObjectCommandsTest : ::testing::Test {
    TestEngine engine;
    ScenarioRunner runner{engine};
    std::ostringstream err;

    ObjectCommandsTest() {
        engine.registry.add<Beacon>("Beacon");
        SceneObject& buoy = engine.createObject("Buoy");
        buoy.transform.setPosition({1, 0, 0});
        // 270 degrees is the same turn as -90, so the rotation checks can tell a comparison of
        // turns from a comparison of bare numbers.
        buoy.transform.setEulerAngles({0, 270, 0});
        buoy.transform.setLocalScale({2, 2, 2});
        // Under a parent scaled by 2 this gives a world scale of (1, 2, 6), which is what expect
        // scale must compare with, not the local (0.5, 1, 3).
        engine.createObject("Lamp", &buoy).transform.setLocalScale({0.5f, 1, 3});
        engine.log.info("Shine 1");
    }
    int run(const std::string& script) {
        // Emptied first, so that err holds the messages of the latest run alone.
        err.str("");
        return runner.runText(script, "t.scn", err);
    }
};

TEST_F(ObjectCommandsTest, ChecksHoldOrFailWithWhatWasFound) {
    // Turning by 180 about both x and z equals turning by 180 about y, so (180, 90, 180) is a yaw
    // of 270 and passes. The trailing 2 in the -89 case is a tolerance in degrees that covers the
    // one degree of difference. Log checks look for part of a line: "ine 1" is found inside "Shine
    // 1".
    const std::pair<const char*, int> cases[] = {
        {"expect nolog \"Flash\"", ScenarioRunner::passed},
        {"expect nolog \"ine 1\"", ScenarioRunner::failed},
        {"expect rotation Buoy 0 -90 0", ScenarioRunner::passed},
        {"expect rotation Buoy 180 90 180", ScenarioRunner::passed},
        {"expect rotation Buoy 0 90 0", ScenarioRunner::failed},
        {"expect rotation Buoy 0 -89 0 2", ScenarioRunner::passed},
        {"expect scale /Buoy/Lamp 1 2 6", ScenarioRunner::passed},
        {"expect scale /Buoy/Lamp 0.5 1 3", ScenarioRunner::failed},
        {"expect indicator off", ScenarioRunner::passed},
        {"expect indicator on", ScenarioRunner::failed},
        {"expect indicator maybe", ScenarioRunner::broken},
        {"expect ad requested rewardedVideo", ScenarioRunner::failed},
    };
    for (const auto& [line, code] : cases)
        EXPECT_EQ(run(line), code) << line << "\n" << err.str();
    run("expect rotation Buoy 0 90 0");
    EXPECT_NE(err.str().find("t.scn:1: expected /Buoy turned (0, 90, 0), got (0, 270, 0)"), std::string::npos)
        << err.str();
}

TEST_F(ObjectCommandsTest, IndicatorAndAdPlacementReadWhatTheGameAsked) {
    engine.service<Device>().startActivityIndicator();
    RewardedVideoService& video = engine.service<AdServices>().rewardedVideo();
    video.show(std::string("rewardedVideo"));
    EXPECT_EQ(run("expect indicator on\nexpect ad requested rewardedVideo\n"), ScenarioRunner::passed)
        << err.str();
    // A request without a placement reads as "default" in scripts, and it replaces the earlier
    // request, so the old name no longer matches.
    video.show(std::nullopt);
    EXPECT_EQ(run("expect ad requested default"), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(run("expect ad requested rewardedVideo"), ScenarioRunner::failed);
    EXPECT_NE(err.str().find("got default"), std::string::npos) << err.str();
    video.show(std::string(""));
    EXPECT_EQ(run("expect ad requested \"\""), ScenarioRunner::passed) << err.str();
}

TEST_F(ObjectCommandsTest, DestroyTagAddAndInstantiateChangeTheScene) {
    // Order matters: Lamp must be tagged before it is destroyed. The instantiate line gives a
    // position and then a yaw in degrees, and the checks after it run with no frame in between.
    EXPECT_EQ(run("tag /Buoy/Lamp Player\n"
                  "add Buoy Beacon\n"
                  "destroy /Buoy/Lamp\n"
                  "expect absent /Buoy/Lamp\n"
                  "instantiate prefabs/vehicles/Car.json 5 0.6 7 90\n"
                  "expect position /Car 5 0.6 7\n"
                  "expect rotation /Car 0 90 0\n"),
              ScenarioRunner::passed)
        << err.str();
    EXPECT_NE(engine.findObject("Buoy")->get<Beacon>(), nullptr);
    // No script line tags the car, so this tag comes with the prefab.
    EXPECT_EQ(engine.findObject("/Car")->tag, "Player");

    SceneObject& lamp = engine.createObject("Lamp2");
    EXPECT_EQ(run("tag Lamp2 Terrain"), ScenarioRunner::passed);
    EXPECT_EQ(lamp.tag, "Terrain");

    // Buoy still exists here, so its lines break for the unknown type and the left-out tag. The
    // second Car line stops after two of the three coordinates.
    const char* broken[] = {"add Buoy NoSuchType", "destroy Nobody", "instantiate prefabs/none.json",
                            "instantiate prefabs/vehicles/Car.json 1 2", "tag Buoy"};
    for (const char* line : broken)
        EXPECT_EQ(run(line), ScenarioRunner::broken) << line;
}
