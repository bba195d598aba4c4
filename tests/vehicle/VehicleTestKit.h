// Small driving worlds for the vehicle tests: flat sand, a dune, and the car prefab.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleSettings.h"
#include "tests/support/TestEngine.h"

/** A source of input that the test sets by hand. */
struct Pedals : Behaviour {};

struct VehicleTestKit : ::testing::Test {
    TestEngine engine;
    SceneObject* carObject = nullptr;
    VehicleController* car = nullptr;
    Pedals* pedals = nullptr;

    /** Flat ground tagged "Terrain", its top at y = 0, 1 km across. */
    SceneObject& flatSand() {
        SceneObject& g = engine.createObject("Sand");
        g.tag = "Terrain";
        g.transform.setPosition({0, -0.5f, 0});
        g.add<BoxCollider>().size = {1000, 1, 1000};
        return g;
    }

    /** The car prefab at `position` facing `heading` degrees (0: +Z), with a hand-set input source. */
    VehicleController& spawnCar(const glm::vec3& position = {0, 0.05f, 0}, float heading = 0.0f) {
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/vehicles/Car.json", &error);
        EXPECT_NE(prefab, nullptr) << error;
        carObject = &engine.instantiate(*prefab, position, quatFromEuler({0, heading, 0}));
        car = carObject->get<VehicleController>();
        pedals = &engine.createObject("Pedals").add<Pedals>();
        return *car;
    }

    void press(float throttle, float steer = 0.0f, float brake = 0.0f) {
        VehicleInput in;
        in.throttle = throttle;
        in.steer = steer;
        in.brake = brake;
        car->setInput(*pedals, in);
    }

    void seconds(float s) {
        const int frames = static_cast<int>(s * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine.runFrame(1.0f / 60.0f);
    }

    glm::vec3 where() const { return carObject->transform.position(); }
    float heading() const { return carObject->transform.eulerAngles().y; }
    bool upright() const { return carObject->transform.up().y > 0.9f; }
};
