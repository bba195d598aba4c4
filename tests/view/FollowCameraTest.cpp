/*
 * Checks the cameras that chase, orbit or turn towards an object. The tests place objects in a
 * TestEngine, hand one to the camera's behaviour as its target, run frames and compare the
 * transforms that come out. Besides the ordinary motion they cover the awkward inputs: a very long
 * frame, a divisor that is zero, negative or NaN, and look directions with no usable heading. The
 * last test needs no frames: it writes a small scene as JSON and expects the content check to name
 * the one camera whose settings keep it still.
 */
#include "platform/scene/SceneManager.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TestEngine.h"
#include "view/CameraController.h"
#include "view/CameraFollow.h"
#include "view/LookAt.h"
#include "view/camera_movement.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {
// A single NaN or infinite component is enough to make the rotation count as broken.
bool finite(const glm::quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}
// The size in degrees of the turn that leads from a to b. Should either hold a NaN, the result is
// NaN too, and EXPECT_LT on it fails because comparisons with NaN are false.
float angleBetween(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(glm::angle(glm::inverse(a) * b));
}
} // namespace

TEST(CameraController, LandsOnTheOffsetPointAfterALongFrameAndStaysPutWithoutADivisor) {
    TestEngine engine;
    SceneObject& player = engine.createObject("Player");
    player.transform.setPosition({10, 0, 20});
    SceneObject& cam = engine.createObject("Cam");
    cam.transform.setPosition({0, 7, 0});
    auto& chase = cam.add<CameraController>();
    chase.player = Ref<SceneObject>(player);

    // Ordinary frames close a share of the gap: at 5 per second, one 1/60 s frame closes a twelfth.
    engine.runFrame(1.0f / 60);
    // The goal is x 5, five short of the player's 10, and z 20, level with the player. From 0, a
    // twelfth of the way is 5/12 and 20/12.
    EXPECT_NEAR(cam.transform.position().x, 5.0f / 12.0f, 1e-4f);
    EXPECT_NEAR(cam.transform.position().z, 20.0f / 12.0f, 1e-4f);
    // A hitch of two seconds would close ten times the gap; it closes it exactly once.
    engine.runFrame(2.0f);
    EXPECT_NEAR(cam.transform.position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(cam.transform.position().z, 20.0f, 1e-4f);
    // The height is the camera's own: it stays 7 although the player stands at 0.
    EXPECT_FLOAT_EQ(cam.transform.position().y, 7.0f);

    // NaN has its own place here because it also fails a "<= 0" test, so a guard written that way
    // would let it through into the position.
    for (const float divisor : {0.0f, -2.0f, NAN}) {
        chase.maximumDistance = divisor;
        // Back to the start, so that there is a gap to close and standing still means something.
        cam.transform.setPosition({0, 7, 0});
        engine.runFrames(10);
        EXPECT_EQ(cam.transform.position(), glm::vec3(0, 7, 0)) << divisor;
    }
}

TEST(CameraFollow, SitsAboveAndBehindInTheRigsAxesAndLooksAtTheTarget) {
    TestEngine engine;
    SceneObject& target = engine.createObject("Target");
    target.transform.setPosition({5, 1, 5});
    // The quarter turn tells the rig's axes from the world's: with no rotation, an offset applied
    // along world Z would pass as well.
    target.transform.setEulerAngles({0, 90, 0});
    SceneObject& rig = engine.createObject("Rig");
    SceneObject& cam = engine.createObject("Cam", &rig);
    auto& follow = rig.add<CameraFollow>();
    follow.target = Ref<SceneObject>(target);
    follow.distanceY = 3;
    follow.distanceZ = 6;
    // Long enough for an eased approach to settle before the position is compared to a hundredth
    // of a unit.
    engine.runSeconds(20.0f);
    // Facing +X, "behind" is -X.
    const glm::vec3 at = cam.transform.position();
    // Six behind along X gives 5 - 6 = -1, three above gives 1 + 3 = 4, and Z stays at the
    // target's 5.
    EXPECT_NEAR(at.x, -1.0f, 0.01f);
    EXPECT_NEAR(at.y, 4.0f, 0.01f);
    EXPECT_NEAR(at.z, 5.0f, 0.01f);
    const glm::vec3 toTarget = glm::normalize(target.transform.position() - at);
    // A dot product of 0.9999 allows less than one degree between the view and the target.
    EXPECT_GT(glm::dot(cam.transform.forward(), toTarget), 0.9999f);
}

// A look direction that is zero or vertical leaves the rotation as it was, instead of a made-up or NaN one.
TEST(LookDirections, ZeroOrVerticalDirectionsKeepTheRotation) {
    // The target positions are meant relative to the sign and the showroom camera, which both
    // stand at (0, 2, 0): the same point, 28 above and 10 below.
    struct Case {
        const char* what;
        glm::vec3 target;
    };
    const Case cases[] = {
        {"same point", {0, 2, 0}}, {"straight above", {0, 30, 0}}, {"straight below", {0, -8, 0}}};
    for (const Case& c : cases) {
        TestEngine engine;
        // Tilted and turned on purpose: a rotation reset to identity would differ from it and be
        // noticed.
        const glm::quat start = quatFromEuler({10, 30, 0});
        SceneObject& camera = engine.createObject("Camera");
        camera.transform.setPosition(c.target);
        SceneObject& sign = engine.createObject("Sign");
        sign.transform.setPosition({0, 2, 0});
        sign.transform.setRotation(start);
        sign.add<LookAt>().mainCamera = Ref<SceneObject>(camera);

        SceneObject& target = engine.createObject("Target");
        target.transform.setPosition(c.target);
        SceneObject& rig = engine.createObject("Rig"); // default distances: the camera sits on the target
        SceneObject& cam = engine.createObject("Cam", &rig);
        cam.transform.setRotation(start);
        rig.add<CameraFollow>().target = Ref<SceneObject>(target);

        SceneObject& showroom = engine.createObject("Showroom");
        showroom.transform.setPosition({0, 2, 0});
        showroom.transform.setRotation(start);
        auto& glide = showroom.add<camera_movement>();
        glide.take_target(&target);

        engine.runFrames(30);
        EXPECT_LT(angleBetween(sign.transform.rotation(), start), 1e-3f) << c.what;
        // The rig's camera sits on its target in every case (both distances 0).
        EXPECT_TRUE(finite(cam.transform.rotation())) << c.what;
        // Compared in the rig's frame, since the rig may turn and carry the camera's world
        // rotation with it.
        EXPECT_LT(angleBetween(cam.transform.localRotation(), start), 1e-3f) << c.what;
        EXPECT_LT(angleBetween(showroom.transform.rotation(), start), 1e-3f) << c.what;
        EXPECT_TRUE(finite(showroom.transform.rotation())) << c.what;
    }
}

TEST(camera_movement, TurnsOnlyWithSpeedZeroAndStopsGlidingWithinThirteenUnits) {
    TestEngine engine;
    SceneObject& model = engine.createObject("Model");
    SceneObject& cam = engine.createObject("Showroom");
    cam.transform.setPosition({0, 10, -40});
    auto& showroom = cam.add<camera_movement>();
    EXPECT_EQ(camera_movement::instance(engine).get(), &showroom);

    engine.runSeconds(1.0f); // nothing to show: nothing happens
    EXPECT_EQ(cam.transform.position(), glm::vec3(0, 10, -40));
    EXPECT_EQ(cam.transform.rotation(), glm::quat(1, 0, 0, 0));
    // The flag is already true before anything is taken, so the false further down shows that a
    // glide has ended.
    EXPECT_TRUE(camera_movement::move_of_tank_bool(engine));

    showroom.take_target(&model);
    engine.runSeconds(10.0f); // speed 0: turns towards the model, never moves
    EXPECT_EQ(cam.transform.position(), glm::vec3(0, 10, -40));
    // The model was left at the origin, so the negated camera position points at it.
    const glm::vec3 toModel = glm::normalize(-cam.transform.position());
    EXPECT_GT(glm::dot(cam.transform.forward(), toModel), 0.999f);

    // Taken within 13 units: the first step ends the glide, and nothing moves.
    showroom.speed = 5;
    // The distance is sqrt(5² + 10²), about 11.2 and so under 13; the earlier place was about 41
    // away.
    cam.transform.setPosition({0, 5, -10});
    showroom.take_target(&model);
    engine.runFrames(3);
    EXPECT_FALSE(camera_movement::move_of_tank_bool(engine));
    EXPECT_EQ(cam.transform.position(), glm::vec3(0, 5, -10));

    // A later showroom camera takes the slot; a fresh engine starts without one.
    auto& second = engine.createObject("Second").add<camera_movement>();
    // The newest component replaces the one before it, which still exists in the same engine.
    EXPECT_EQ(camera_movement::instance(engine).get(), &second);
    TestEngine fresh;
    EXPECT_FALSE(camera_movement::instance(fresh));
}

TEST_F(SceneTest, CheckReportsAChaseCameraThatCanNeverMove) {
    content.write("build.json",
                  R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"}]})");
    content.write("scenes/MainMenu.json", R"({"objects": [
        {"name": "Player"},
        {"name": "Good", "components": [{"type": "CameraController", "fields": {"player": "/Player"}}]},
        {"name": "Rig", "children": [{"name": "Cam", "components": [
           {"type": "CameraController", "fields": {"player": "/Player", "maximumDistance": 0}}]}]}]})");
    std::vector<std::string> problems;
    EXPECT_FALSE(scenes.checkAll(problems));
    // The whole list is compared, so a complaint about "Good", which leaves maximumDistance at its
    // default, would fail the test too.
    EXPECT_EQ(problems, std::vector<std::string>{"content/scenes/MainMenu.json: /Rig/Cam: "
                                                 "CameraController.maximumDistance: must be more than 0 (the "
                                                 "camera would never move)"});
}
