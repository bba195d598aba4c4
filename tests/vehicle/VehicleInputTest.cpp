/*
 * Feeds keys, tilt and touches into the engine and checks the throttle, steer and brake that reach
 * the car. Keys and tilt are read by a component on the car itself, while buttons and the steering
 * wheel come from a controls prefab that a test adds when it needs it. Shared vehicle settings
 * choose which way of steering is in use. Input needs frames to travel from device to car, so
 * tests run frames after each change before they look.
 */
#include "tests/vehicle/VehicleTestKit.h"

#include "platform/input/Input.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleSteeringWheel.h"
#include "platform/vehicle/VehicleTouchControls.h"
#include "tests/support/TestTouches.h"

namespace {
struct VehicleInputTest : VehicleTestKit {
    Input& keys() { return engine.service<Input>(); }
    TestTouches fingers{engine};

    /** Input read in one frame is applied at the next frame's physics step. */
    const VehicleInput& applied() {
        // One frame reads the input and a second applies it; with a single frame the result could
        // still be the previous input.
        seconds(2.0f / 60.0f);
        return car->appliedInput();
    }

    // Returns the live instance, not the loaded template, so tests can look up its children and
    // see them change.
    SceneObject& controls() {
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/vehicles/DriveControls.json", &error);
        EXPECT_NE(prefab, nullptr) << error;
        return engine.instantiate(*prefab);
    }
};
} // namespace

TEST_F(VehicleInputTest, KeysAndTiltDriveTheCarOnItsOwnReader) {
    flatSand();
    spawnCar(); // the prefab carries the key and tilt reader
    // Positive steer is right and negative is left; negative throttle asks for braking and then
    // reverse.
    struct Case {
        const char* name;
        std::vector<Key> held;
        bool tiltMode;
        float tiltX;
        float throttle, steer, brake;
    };
    // The tilt rows fit a factor of 2.5: 0.3 gives 0.75, and -0.2 gives -0.5, which the right
    // key's +1 brings to 0.5. A tilt of 0.04 would give 0.1 without the dead zone.
    const Case cases[] = {
        {"nothing", {}, false, 0.0f, 0, 0, 0},
        {"arrow up", {Key::Up}, false, 0.0f, 1, 0, 0},
        {"W and A", {Key::W, Key::A}, false, 0.0f, 1, -1, 0},
        {"S and D", {Key::S, Key::D}, false, 0.0f, -1, 1, 0},
        {"both ways at once", {Key::Left, Key::Right}, false, 0.0f, 0, 0, 0},
        {"space brakes", {Key::Space}, false, 0.0f, 0, 0, 1},
        {"tilt ignored without tilt steering", {}, false, 0.3f, 0, 0, 0},
        {"tilt steers in tilt mode", {}, true, 0.3f, 0, 0.75f, 0},
        {"tilt inside the dead zone", {}, true, 0.04f, 0, 0, 0},
        {"keys add to tilt", {Key::Right}, true, -0.2f, 0, 0.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One car serves all the rows, so keys held by the last row must be let go first. A key
        // newly used in the table has to be added here too, or it stays down for the rows after
        // it.
        for (Key k : {Key::Up, Key::W, Key::A, Key::S, Key::D, Key::Left, Key::Right, Key::Space})
            keys().releaseKey(k);
        for (Key k : c.held)
            keys().holdKey(k);
        // Mode and tilt are written in every round, so neither leaks from the row before.
        VehicleSettings::of(engine).tiltSteering = c.tiltMode;
        keys().setTilt({c.tiltX, 0, -1});
        const VehicleInput& in = applied();
        EXPECT_NEAR(in.throttle, c.throttle, 1e-5f);
        EXPECT_NEAR(in.steer, c.steer, 1e-5f);
        EXPECT_NEAR(in.brake, c.brake, 1e-5f);
    }
}

TEST_F(VehicleInputTest, OnScreenButtonsDriveWithSeveralFingers) {
    flatSand();
    spawnCar();
    controls();
    // Gas at (1170, 110) and right at (270, 110) on a 1280 x 720 screen, one finger each.
    fingers.down({1170, 110}, 0);
    fingers.down({270, 110}, 1);
    // The call runs the frames; the line after it reads the same applied state without advancing
    // further.
    EXPECT_EQ(applied().throttle, 1.0f);
    EXPECT_EQ(car->appliedInput().steer, 1.0f);
    // Lifting the gas finger must leave the steering finger's button pressed.
    fingers.up({1170, 110}, 0);
    EXPECT_EQ(applied().throttle, 0.0f);
    EXPECT_EQ(car->appliedInput().steer, 1.0f);
    fingers.up({270, 110}, 1);
    // Finger 0 is free again after its lift, so its number can be reused for another button.
    fingers.down({1010, 110}, 0); // brake: brakes, then reverses
    // The brake button arrives as full negative throttle, not through the separate brake value
    // that the space key uses.
    EXPECT_EQ(applied().throttle, -1.0f);
    EXPECT_EQ(car->appliedInput().steer, 0.0f);
    fingers.up({1010, 110}, 0);
    seconds(1);
    EXPECT_EQ(car->appliedInput().throttle, 0.0f);
}

TEST_F(VehicleInputTest, ControlModesShowTheirOwnControls) {
    flatSand();
    spawnCar();
    // The instance is kept for all rows, so each row tests a switch from the mode before it.
    SceneObject& hud = controls();
    struct Case {
        const char* name;
        bool wheel, tilt;
        bool buttonsShown, wheelShown;
    };
    // The last row repeats the first to show that the buttons come back after being hidden. Gas
    // and brake are not in the table because they stay visible in all modes tested.
    const Case cases[] = {
        {"buttons", false, false, true, false},
        {"steering wheel", true, false, false, true},
        {"tilt", false, true, false, false},
        {"buttons again", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VehicleSettings::of(engine).steeringWheel = c.wheel;
        VehicleSettings::of(engine).tiltSteering = c.tilt;
        // The controls take up the changed settings when a frame runs.
        seconds(1.0f / 60.0f);
        EXPECT_EQ(hud.findChild("Left")->activeSelf(), c.buttonsShown);
        EXPECT_EQ(hud.findChild("Right")->activeSelf(), c.buttonsShown);
        EXPECT_EQ(hud.findChild("Wheel")->activeSelf(), c.wheelShown);
        EXPECT_TRUE(hud.findChild("Gas")->activeSelf());
        EXPECT_TRUE(hud.findChild("Brake")->activeSelf());
    }
}

TEST_F(VehicleInputTest, SteeringWheelTurnsWithTheFingerAndSpringsBack) {
    flatSand();
    spawnCar();
    SceneObject& hud = controls();
    // The wheel is shown only in this mode, so the setting and one frame must come before the
    // finger goes down.
    VehicleSettings::of(engine).steeringWheel = true;
    seconds(1.0f / 60.0f);
    auto& wheel = *hud.findChild("Wheel")->get<VehicleSteeringWheel>();
    // The wheel's centre is at (200, 190); grab it on its right-hand rim and go round counter-clockwise
    // by a quarter turn: a left turn of half the wheel's reach.
    const glm::vec2 centre{200, 190};
    // The grab at (300, 190) is the zero point for the turn; a quarter turn later the finger is at
    // (200, 290).
    fingers.down(centre + glm::vec2(100, 0));
    seconds(1.0f / 60.0f);
    // Steps of 15 degrees with a frame each keep the direction clear. A single jump of 300 degrees
    // would end at the same point as 60 degrees the other way.
    for (int deg = 15; deg <= 90; deg += 15) {
        const float r = glm::radians(static_cast<float>(deg));
        fingers.move(centre + 100.0f * glm::vec2(std::cos(r), std::sin(r)));
        seconds(1.0f / 60.0f);
    }
    EXPECT_NEAR(wheel.angle(), 90.0f, 0.5f);
    // Counter-clockwise angles are positive while left steer is negative: 90 of 180 degrees gives
    // -0.5.
    EXPECT_NEAR(wheel.steer(), -0.5f, 0.01f);
    // The drawn wheel turns by the same angle as the one it reports.
    EXPECT_NEAR(hud.findChild("Wheel")->transform.localEulerAngles().z, 90.0f, 0.5f);
    EXPECT_NEAR(applied().steer, -0.5f, 0.01f);
    // Held further round it stops at its reach.
    for (int deg = 105; deg <= 300; deg += 15) {
        const float r = glm::radians(static_cast<float>(deg));
        fingers.move(centre + 100.0f * glm::vec2(std::cos(r), std::sin(r)));
        seconds(1.0f / 60.0f);
    }
    // The finger has gone to 300 degrees, yet the wheel holds at 180.
    EXPECT_NEAR(wheel.angle(), 180.0f, 0.5f);
    fingers.up(centre + glm::vec2(0, -100));
    seconds(0.5f);
    // An exact zero: the spring has to end at the centre within half a second, not merely come
    // near it.
    EXPECT_EQ(wheel.angle(), 0.0f);
    EXPECT_EQ(applied().steer, 0.0f);
}
