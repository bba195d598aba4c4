// Physics costs in a level-sized world: a 500 x 500 height-field beach, 200 static boxes, 30 trigger volumes
// and the car prefab driving circles through the triggers.
//   BM_LevelPhysicsStep    one frame of 0.02 s, which runs exactly one physics step (the car's update, the
//                          Bullet step, write-back and the trigger and contact events)
//   BM_DriveOneSecond      one second of driving headless at 60 frames per second (50 physics steps)
//   BM_LevelPhysicsStepTenRagdolls          the same frame with ten ragdolls (11 bodies, 10 joints each)
//                                            fallen in the middle of the car's circle and kept awake
//   BM_LevelPhysicsStepTenSleepingRagdolls  the same ten once they have come to rest and fallen asleep
//   BM_LevelPhysicsStepTenFrozenRagdolls    the same ten frozen by their RagdOff (every body kinematic)
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMain.h"
#include "missions/RagdollScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/TestEngine.h"

namespace {

/** Holds the throttle down and the wheel a little to the left, round the middle of the beach. */
struct CirclingDriver : Behaviour {
    VehicleController* car = nullptr;
    void onStart() override {
        VehicleInput in;
        in.throttle = 0.7f;
        in.steer = -0.3f;
        car->setInput(*this, in);
    }
};

/** Counts the colliders that drive into its trigger volume. */
struct EnterCounter : Behaviour {
    long* enters = nullptr;
    void onTriggerEnter(Collider&) override { ++*enters; }
};

struct LevelWorld {
    TestEngine engine;
    VehicleController* car = nullptr;
    long enters = 0;

    LevelWorld() {
        SceneObject& beach = engine.createObject("Beach");
        beach.tag = "Terrain";
        beach.transform.setPosition({-250, 0, -250});
        auto& sand = beach.add<TerrainCollider>();
        sand.columns = 129;
        sand.size = {500, 6, 500};
        for (int r = 0; r < 129; ++r)
            for (int c = 0; c < 129; ++c) {
                // Gentle dunes, flat near the middle where the car drives.
                const float x = c - 64.0f, z = r - 64.0f;
                const float flat = std::min(1.0f, (x * x + z * z) / (30.0f * 30.0f));
                sand.heights.push_back(flat * Random::perlin(c * 0.11f, r * 0.11f));
            }
        Random random(7);
        for (int i = 0; i < 200; ++i) {
            SceneObject& o = engine.createObject("Rock");
            // Outside the car's circle.
            float x = 0, z = 0;
            do {
                x = random.range(-240.0f, 240.0f);
                z = random.range(-240.0f, 240.0f);
            } while (x * x + z * z < 70.0f * 70.0f);
            o.transform.setPosition({x, 3, z});
            o.transform.setEulerAngles({0, random.range(0.0f, 360.0f), 0});
            o.add<BoxCollider>().size = {random.range(1.0f, 6.0f), 6, random.range(1.0f, 6.0f)};
        }
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/vehicles/Car.json", &error);
        if (!prefab) throw std::runtime_error(error);
        SceneObject& copy = engine.instantiate(*prefab, {0, 1, -30}, quatFromEuler({0, 90, 0}));
        car = copy.get<VehicleController>();
        engine.createObject("Driver").add<CirclingDriver>().car = car;
        // One lap to learn the car's circle, then 30 trigger volumes on it, so that it keeps driving
        // through them.
        std::vector<glm::vec3> path;
        for (int i = 0; i < 60 * 40; ++i) {
            engine.runFrame(1.0f / 60.0f);
            if (i % 40 == 0) path.push_back(copy.transform.position());
        }
        for (std::size_t i = 0; i < 30 && i * 2 < path.size(); ++i) {
            SceneObject& o = engine.createObject("Checkpoint");
            o.transform.setPosition(path[i * 2]);
            auto& box = o.add<BoxCollider>();
            box.isTrigger = true;
            box.size = {8, 3, 8};
            o.add<EnterCounter>().enters = &enters;
        }
        for (int i = 0; i < 60; ++i)
            engine.runFrame(1.0f / 60.0f);
    }

    /** Fails the run unless Bullet stepped and the car moved since `steps` and `at`. */
    void expectDriven(benchmark::State& state, std::int64_t steps, const glm::vec3& at) {
        expectWork(state, engine.service<PhysicsWorld>().stepCount() > steps, "no physics step ran");
        expectWork(state, glm::length(car->object().transform.position() - at) > 0.001f,
                   "the car did not move");
    }
    std::int64_t steps() { return engine.service<PhysicsWorld>().stepCount(); }
    glm::vec3 carAt() const { return car->object().transform.position(); }
};

void BM_LevelPhysicsStep(benchmark::State& state) {
    LevelWorld world;
    const long before = world.enters;
    const std::int64_t steps = world.steps();
    const glm::vec3 at = world.carAt();
    for (auto _ : state)
        world.engine.runFrame(0.02f);
    world.expectDriven(state, steps, at);
    state.counters["enters_per_s"] =
        benchmark::Counter(static_cast<double>(world.enters - before) / (0.02 * state.iterations()));
    state.counters["speed_kmh"] = world.car->currentSpeed();
    PhysicsWorld& physics = world.engine.service<PhysicsWorld>();
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["touching"] = static_cast<double>(physics.touchingPairCount());
}

void BM_DriveOneSecond(benchmark::State& state) {
    LevelWorld world;
    const std::int64_t steps = world.steps();
    const glm::vec3 at = world.carAt();
    for (auto _ : state)
        for (int i = 0; i < 60; ++i)
            world.engine.runFrame(1.0f / 60.0f);
    state.counters["speed_kmh"] = world.car->currentSpeed();
    world.expectDriven(state, steps, at);
    expectWork(state, world.enters > 0, "the car drove through no trigger volume");
}

/** The level world with ten ragdolls (without their freeze) dropped in the middle of the car's circle. */
struct RagdollWorld : LevelWorld {
    std::vector<RigidBody*> limbs;

    enum class End { Awake, Sleeping, Frozen };

    explicit RagdollWorld(End end) {
        const bool sleeping = end == End::Sleeping;
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/missions/Ragdoll.json", &error);
        if (!prefab) throw std::runtime_error(error);
        for (int i = 0; i < 10; ++i) {
            SceneObject& copy =
                engine.instantiate(*prefab, {-9.0f + 2.0f * i, 0.3f, 2.0f}, quatFromEuler({0, 36.0f * i, 0}));
            // They stay ragdolls, unless the frozen case wants their freeze after a second.
            if (end != End::Frozen) copy.get<RagdollScript>()->setEnabled(false);
            copy.getAllInChildren<RigidBody>(limbs);
        }
        // Fallen and lying: 4 s; asleep: until every limb rests (Bullet puts a still body to sleep after 2
        // s).
        for (int i = 0; i < 200 || (sleeping && asleep() < limbs.size() && i < 3000); ++i)
            engine.runFrame(0.02f);
    }
    std::size_t asleep() const {
        std::size_t n = 0;
        for (RigidBody* b : limbs)
            n += b->isSleeping();
        return n;
    }
};

void BM_LevelPhysicsStepTenRagdolls(benchmark::State& state) {
    RagdollWorld world(RagdollWorld::End::Awake);
    const std::int64_t steps = world.steps();
    const glm::vec3 at = world.carAt();
    for (auto _ : state) {
        for (RigidBody* b : world.limbs)
            b->wakeUp();
        world.engine.runFrame(0.02f);
    }
    state.counters["bodies"] = static_cast<double>(world.engine.service<PhysicsWorld>().bodyCount());
    state.counters["joints"] = static_cast<double>(world.engine.service<PhysicsWorld>().jointCount());
    state.counters["asleep"] = static_cast<double>(world.asleep());
    world.expectDriven(state, steps, at);
    expectWork(state, world.limbs.size() == 110, "the ragdolls have not 110 limbs");
}

void BM_LevelPhysicsStepTenSleepingRagdolls(benchmark::State& state) {
    RagdollWorld world(RagdollWorld::End::Sleeping);
    const std::int64_t steps = world.steps();
    const glm::vec3 at = world.carAt();
    for (auto _ : state)
        world.engine.runFrame(0.02f);
    state.counters["asleep"] = static_cast<double>(world.asleep());
    state.counters["limbs"] = static_cast<double>(world.limbs.size());
    world.expectDriven(state, steps, at);
    expectWork(state, !world.limbs.empty() && world.asleep() == world.limbs.size(),
               "the ragdolls are not asleep");
}

void BM_LevelPhysicsStepTenFrozenRagdolls(benchmark::State& state) {
    RagdollWorld world(RagdollWorld::End::Frozen);
    const std::int64_t steps = world.steps();
    const glm::vec3 at = world.carAt();
    for (auto _ : state)
        world.engine.runFrame(0.02f);
    std::size_t frozen = 0;
    for (RigidBody* b : world.limbs)
        frozen += b->isKinematic;
    state.counters["frozen"] = static_cast<double>(frozen);
    world.expectDriven(state, steps, at);
    expectWork(state, !world.limbs.empty() && frozen == world.limbs.size(), "the ragdolls are not frozen");
}

void registerBenchmarks(const BenchRun& run) {
    run.add("BM_LevelPhysicsStep", BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);
    run.add("BM_DriveOneSecond", BM_DriveOneSecond)->Unit(benchmark::kMillisecond);
    run.add("BM_LevelPhysicsStepTenRagdolls", BM_LevelPhysicsStepTenRagdolls)->Unit(benchmark::kMicrosecond);
    run.add("BM_LevelPhysicsStepTenSleepingRagdolls", BM_LevelPhysicsStepTenSleepingRagdolls)
        ->Unit(benchmark::kMicrosecond);
    run.add("BM_LevelPhysicsStepTenFrozenRagdolls", BM_LevelPhysicsStepTenFrozenRagdolls)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
