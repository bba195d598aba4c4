/*
 * Exercises the water craft on a bare object built in code, with no level around it, and at the
 * end checks the shipped prefabs. The fixture fills in the craft's settings before any frame runs.
 * The tests then set its public state or call its controls, step the engine, and read back the
 * transform, the fields and the number of clips played. The stick is shared through the engine, so
 * a value written once stays in force for the rest of a test unless something writes it again.
 */
#include "vehicles/JetSki.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"
#include "vehicles/JoyStick.h"
#include "vehicles/PlayerControl.h"

#include <gtest/gtest.h>

namespace {
// Members are initialised from top to bottom, and make() uses `craft`, `body` and `effects`, so
// `ski` has to stay below them.
struct JetSkiTest : ::testing::Test {
    TestEngine engine;
    SceneObject& craft = engine.createObject("Craft");
    RigidBody& body = craft.add<RigidBody>();
    AudioSource& motor = craft.add<AudioSource>();
    SceneObject& effects = engine.createObject("Effects", &craft);
    JetSki& ski = make();

    JetSki& make() {
        body.mass = 100;
        effects.add<AudioSource>().playOnAwake = false;
        JetSki& j = craft.add<JetSki>();
        j.minY = 0.0f;
        j.maxSpeed = 40.0f;
        j.maxSpeedAngle = -3.0f;
        j.jumpForce = 30000.0f;
        j.sizeFactor = 1.0f;
        j.effectAudio = Ref<AudioSource>(effects.get<AudioSource>());
        // The clips are 80 silent samples at 8000 Hz, a hundredth of a second each; only their
        // names matter, as plays() counts by name.
        j.jumpSound = std::make_shared<AudioClip>("hop", 8000, 1, std::vector<std::int16_t>(80));
        j.hitSound = std::make_shared<AudioClip>("thud", 8000, 1, std::vector<std::int16_t>(80));
        return j;
    }
    int plays(const char* clip) { return engine.service<Audio>().recorder()->countPlays(clip); }
};
} // namespace

TEST_F(JetSkiTest, ThrottleControlsFollowTheirTable) {
    struct Case {
        bool forward, reverse;
        int call; // 1 Move(true), 0 Move(false), -1 StopMoving
        bool forwardAfter, reverseAfter;
    };
    // The table is not symmetric: Move(false) turns a forward craft straight to reverse, but
    // Move(true) on a reversing one only lets go of reverse, and it takes a second call to go
    // forward.
    const Case cases[] = {{false, false, 1, true, false},  {false, false, 0, false, true},
                          {true, false, 1, true, false},   {true, false, 0, false, true},
                          {false, true, 1, false, false},  {false, true, 0, false, true},
                          {true, false, -1, false, false}, {false, true, -1, false, false}};
    for (const Case& c : cases) {
        // The flags are set directly and no frame runs in between, so each row tests the call
        // alone, whatever the row before left behind.
        ski.forward = c.forward;
        ski.reverse = c.reverse;
        if (c.call < 0)
            ski.StopMoving();
        else
            ski.Move(c.call == 1);
        EXPECT_EQ(ski.forward, c.forwardAfter) << c.forward << c.reverse << c.call;
        EXPECT_EQ(ski.reverse, c.reverseAfter) << c.forward << c.reverse << c.call;
    }
}

TEST_F(JetSkiTest, SteeringIsMirroredInReverseAndNothingAtRest) {
    engine.runFrame(1.0f / 50);
    JoyStick::inputVector(engine) = {1.0f, 0.0f};
    engine.runSeconds(1.0f, 1.0f / 50);
    EXPECT_NEAR(craft.transform.eulerAngles().y, 0.0f, 1e-3f); // at rest the stick turns nothing

    ski.Move(true);
    engine.runSeconds(2.0f, 1.0f / 50);
    const glm::vec3 ahead = craft.transform.forward();
    // The x part of the forward vector is about the sine of the heading, so 0.3 asks for a turn of
    // some 17 degrees.
    EXPECT_GT(ahead.x, 0.3f); // turned right
    const float roll = craft.transform.localEulerAngles().z;
    EXPECT_GT(roll, 180.0f); // leaning right: a negative roll, read back in 0 ... 360
    EXPECT_LT(roll, 359.0f);

    ski.StopMoving();
    // The craft gets eight seconds to lose its way, and the heading is then zeroed, so that the
    // sign of x further down shows only the turn made in reverse. The stick is still fully right.
    engine.runSeconds(8.0f, 1.0f / 50);
    craft.transform.setEulerAngles({0, 0, 0});
    ski.Move(false);
    engine.runSeconds(2.0f, 1.0f / 50);
    // This speed also feeds the motor check at the end: 0.26 / 2 is the 0.13 added to the base
    // pitch of 0.5.
    EXPECT_NEAR(ski.currentSpeed, -0.26f, 0.01f);
    EXPECT_LT(craft.transform.forward().x, -0.1f); // the same stick turns it left when backing
    const float backRoll = craft.transform.localEulerAngles().z;
    EXPECT_GT(backRoll, 1.0f); // and leans the other way
    EXPECT_LT(backRoll, 180.0f);
    // The motor's pitch follows the throttle: 0.5 + |speed| / 2.
    EXPECT_NEAR(motor.pitch, 0.5f + 0.13f, 0.01f);
}

TEST_F(JetSkiTest, JumpsOnlyWhenFastAndFreeAndLandsWithADip) {
    engine.runFrame(1.0f / 60);
    struct Case {
        const char* what;
        float speed;
        bool jumping, stopped, boat;
        bool takesOff;
    };
    const Case cases[] = {{"at 0.9", 0.9f, false, false, false, false},
                          {"fast", 0.95f, false, false, false, true},
                          {"during a jump", 0.95f, true, false, false, false},
                          {"aground", 0.95f, false, true, false, false}};
    for (const Case& c : cases) {
        ski.currentSpeed = c.speed;
        ski.jump = c.jumping;
        ski.stop = c.stopped;
        // Pending calls are dropped first, so the one found after StartJump() must have been set
        // up by that very call.
        ski.cancelCalls();
        const int before = plays("hop");
        ski.StartJump();
        // In the "during a jump" row the flag is true before and after, so only the count of hops
        // proves that no second jump began.
        EXPECT_EQ(ski.jump, c.jumping || c.takesOff) << c.what;
        EXPECT_EQ(plays("hop") - before, c.takesOff ? 1 : 0) << c.what;
        EXPECT_TRUE(ski.hasPendingCall("StartJump")) << c.what; // the chain goes on in every case
    }

    // A take-off: it rises, then falls back; the first frame below the floor is the landing.
    ski.stop = false;
    // The speed is still 0.95 from the last row, which is enough for a take-off once the flags are
    // cleared.
    ski.jump = false;
    ski.StartJump();
    ASSERT_TRUE(ski.jump);
    // With the chain cut, no further hop can start while this flight and its landing are measured.
    ski.cancelCalls("StartJump");
    bool landed = false;
    float top = 0.0f;
    // The limit of 200 frames, about 3.3 seconds, ends the test with a failure instead of a hang
    // if the craft never comes down.
    for (int i = 0; i < 200 && !landed; ++i) {
        engine.runFrame(1.0f / 60);
        top = std::max(top, craft.transform.position().y);
        landed = ski.lerp;
    }
    ASSERT_TRUE(landed);
    EXPECT_GT(top, 0.5f);
    EXPECT_EQ(plays("thud"), 1);
    EXPECT_NEAR(craft.transform.position().y, 0.0f, 1e-4f); // lifted to the floor in the same frame
    // At touchdown the craft is at height 0 while its floor is already a unit lower, which gives
    // the dip room. The jump flag stays up until the dip is over, not just until the landing.
    EXPECT_NEAR(ski.currentMinY, -1.0f, 0.01f);
    EXPECT_EQ(body.velocity, glm::vec3(0.0f));
    EXPECT_TRUE(ski.jump);
    // The dip ends in the first frame with a pitch amount of 2 or more; the floor then rises back to minY.
    int frames = 0;
    while (ski.jump && frames < 100) {
        engine.runFrame(1.0f / 60);
        ++frames;
    }
    EXPECT_FALSE(ski.lerp);
    EXPECT_GE(ski.currentSpeedAngle, 2.0f);
    EXPECT_LT(frames, 30);
    ski.StopMoving(); // slow again, so no further jump comes
    engine.runSeconds(2.0f);
    EXPECT_NEAR(ski.currentMinY, 0.0f, 0.01f);
    EXPECT_EQ(plays("thud"), 1);
}

TEST_F(JetSkiTest, TheBoatNeverJumpsNorLeans) {
    ski.isBoat = true;
    engine.runFrame(1.0f / 60);
    EXPECT_FALSE(ski.hasPendingCall("StartJump"));
    EXPECT_EQ(ski.zRotation, 0);
    EXPECT_EQ(ski.moreTurn, 0);
    ski.Move(true);
    JoyStick::inputVector(engine) = {-1.0f, 0.0f};
    engine.runSeconds(1.5f);
    EXPECT_EQ(plays("hop"), 0);
    EXPECT_LT(craft.transform.forward().x, -0.3f); // turned left
    // A slight lean to the other side would read as nearly 360, so this check catches a roll
    // either way.
    EXPECT_NEAR(craft.transform.localEulerAngles().z, 0.0f, 1e-3f);
}

TEST(WaterCraftPrefabs, FollowThePlayerVehicleTagRule) {
    TestEngine engine;
    for (const char* prefab : {"prefabs/vehicles/JetSki.json", "prefabs/vehicles/Boat.json"}) {
        std::string error;
        SceneObject* craft = engine.service<SceneManager>().loadTemplate(prefab, &error);
        ASSERT_NE(craft, nullptr) << prefab << ": " << error;
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the problems found.
        EXPECT_EQ(PlayerControl::vehicleProblems(*craft), std::vector<std::string>{}) << prefab;
        ASSERT_NE(craft->get<JetSki>(), nullptr) << prefab;
    }
}
