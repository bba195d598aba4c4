#include "tests/vehicle/VehicleTestKit.h"

#include <glm/geometric.hpp>

#include "platform/vehicle/VehicleCamera.h"

namespace {
struct VehicleCameraTest : VehicleTestKit {
    VehicleCamera* cam = nullptr;

    VehicleCamera& camera() {
        SceneObject& o = engine.createObject("Camera");
        cam = &o.add<VehicleCamera>();
        cam->target = Ref<SceneObject>(carObject);
        return *cam;
    }
    glm::vec3 camAt() const { return cam->transform().position(); }
    /** How far off the camera's view axis the car is, in degrees. */
    float offAxis() const {
        const glm::vec3 look = glm::normalize(where() + glm::vec3(0, cam->lookHeight, 0) - camAt());
        return glm::degrees(std::acos(std::clamp(glm::dot(look, cam->transform().forward()), -1.0f, 1.0f)));
    }
};
} // namespace

TEST_F(VehicleCameraTest, SitsBehindAndAboveAndFollowsTurnsSmoothly) {
    flatSand();
    spawnCar({0, 0.05f, 0}, 90.0f); // facing +X
    camera();
    seconds(1.0f / 60.0f);
    EXPECT_NEAR(camAt().x, where().x - cam->distance, 0.05f);
    EXPECT_NEAR(camAt().y, where().y + cam->height, 0.05f);
    EXPECT_NEAR(camAt().z, where().z, 0.05f);
    EXPECT_LT(offAxis(), 0.1f);
    // A turn: the camera swings round after the car, a little late, and catches up.
    press(0.6f, 1.0f);
    seconds(1.5f);
    const glm::vec3 behind = -carObject->transform.forward();
    glm::vec3 fromCar = camAt() - where();
    fromCar.y = 0;
    const float lag = glm::degrees(
        std::acos(glm::dot(glm::normalize(fromCar), glm::normalize(glm::vec3(behind.x, 0, behind.z)))));
    EXPECT_GT(lag, 2.0f);
    EXPECT_LT(lag, 60.0f);
    press(0.0f, 0.0f, 1.0f);
    seconds(4);
    fromCar = camAt() - where();
    EXPECT_NEAR(glm::length(glm::vec2(fromCar.x, fromCar.z)), cam->distance, 0.1f);
    EXPECT_LT(offAxis(), 0.5f);
}

TEST_F(VehicleCameraTest, SwitchedOffStaysWhereItIs) {
    flatSand();
    spawnCar();
    camera();
    seconds(0.5f);
    cam->setSwitchedOn(false);
    const glm::vec3 stay = camAt();
    const glm::quat looking = cam->transform().rotation();
    press(1.0f);
    seconds(3);
    EXPECT_GT(glm::length(where()), 10.0f);
    EXPECT_EQ(camAt(), stay);
    EXPECT_EQ(cam->transform().rotation(), looking);
}

TEST_F(VehicleCameraTest, KeepsTheCarInViewBehindAWallAndOnASlope) {
    flatSand();
    spawnCar();
    camera();
    auto inView = [&] {
        // Nothing solid between the camera and the point it looks at.
        const glm::vec3 look = where() + glm::vec3(0, cam->lookHeight, 0);
        const glm::vec3 ray = camAt() - look;
        RaycastHit hit;
        return !engine.service<PhysicsWorld>().raycast(look, ray, glm::length(ray), hit, car->body());
    };
    seconds(0.2f);
    ASSERT_NEAR(camAt().z, -cam->distance, 0.05f);
    // A wall just behind the car, taller than the camera: the camera comes in front of it.
    SceneObject& wall = engine.createObject("Wall");
    wall.transform.setPosition({0, 2.5f, -3.5f});
    wall.add<BoxCollider>().size = {10, 5, 0.5f};
    seconds(0.2f);
    EXPECT_GT(camAt().z, -3.25f);
    EXPECT_TRUE(inView());
    engine.destroy(wall);
    // Sand rising steeply behind the car, higher than the camera would be: the camera comes closer and stays
    // above it.
    SceneObject& slope = engine.createObject("Slope");
    slope.transform.setPosition({-20, 0, -30});
    auto& t = slope.add<TerrainCollider>();
    t.size = {40, 8, 30};
    t.columns = 2;
    t.heights = {1, 1, 1, 1, 0, 0}; // z = -30 and -15 at 8 units, down to 0 at the car
    cam->snap();
    seconds(0.2f);
    RaycastHit hit;
    ASSERT_TRUE(engine.service<PhysicsWorld>().raycast(camAt() + glm::vec3(0, 20, 0), {0, -1, 0}, 40, hit));
    EXPECT_GE(camAt().y, hit.point.y + cam->clearance - 0.01f);
    EXPECT_GT(camAt().z, -cam->distance + 1.0f);
    EXPECT_TRUE(inView());
    EXPECT_LT(offAxis(), 0.5f);
}
