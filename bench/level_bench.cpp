// A real level frame: scene 1 loaded from the content folder as the game ships it (level HUD with its
// timer, drive controls, vehicle camera, game manager with its per-frame log line) with the car driving
// circles on the ground through four checkpoint volumes, and two crates resting on the ground, so that
// there are trigger pairs and contacts every step.
//   BM_LevelFrame      one frame of 1/60 s; reports the heap allocations per frame (operator new and
//                      Bullet's own allocator), the bytes they ask for, and the touching pairs. A fixed
//                      30,000 frames (500 s of play) per repetition: the car's circles creep over hours
//                      of play, and the level ends when it touches the wall.
#include "AllocCounter.h"
#include "tests/support/TestEngine.h"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "flow/GamePlayControl.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"

namespace {

std::atomic<long> bulletCalls{0};
void* bulletAlloc(std::size_t n) {
    bulletCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}

/** Holds the throttle and a steady lock, so the car drives circles well inside the play area. */
struct CircleDriver : Behaviour {
    void onPhysicsStep() override {
        if (VehicleController* car = object().get<VehicleController>()) {
            VehicleInput in;
            in.throttle = 0.6f;
            in.steer = -0.6f;
            car->setInput(*this, in);
        }
    }
};

struct Level {
    TestEngine engine;
    SceneObject* car = nullptr;
    GamePlayControl* play = nullptr;

    Level() {
        registerGame(engine.registry);
        std::string error;
        if (!engine.service<SceneManager>().load(1, &error)) throw std::runtime_error(error);
        car = engine.findObject("/TestLevel/Car");
        if (!car) throw std::runtime_error("scene 1 has no /TestLevel/Car");
        car->add<CircleDriver>();
        SceneObject* hud = engine.findObject("/TestLevel/LevelHud");
        play = hud ? hud->get<GamePlayControl>() : nullptr;
        // A long countdown, so that the benchmark never runs into the level's time-out.
        if (play) play->levelTime = 1e6f;
        // Contacts every step: four checkpoint volumes on the car's circle, and two crates resting on the
        // ground away from it.
        for (int i = 0; i < 4; ++i) {
            const float a = glm::radians(90.0f * static_cast<float>(i));
            SceneObject& o = engine.createObject("Checkpoint");
            o.transform.setPosition({-7.6f + 11.0f * std::cos(a), 1.0f, -2.9f + 10.2f * std::sin(a)});
            auto& box = o.add<BoxCollider>();
            box.isTrigger = true;
            box.size = {6, 3, 6};
        }
        for (int i = 0; i < 2; ++i) {
            SceneObject& o = engine.createObject("Crate");
            o.transform.setPosition({30.0f + 4.0f * static_cast<float>(i), 0.5f, -20.0f});
            o.add<RigidBody>().mass = 20.0f;
            o.add<BoxCollider>().size = {1, 1, 1};
        }
        for (int i = 0; i < 600; ++i)
            engine.runFrame(1.0f / 60.0f); // up to speed, every start and first allocation made
    }
};

void BM_LevelFrame(benchmark::State& state) {
    Level level;
    const AllocCount before = allocCount();
    const long bulletBefore = bulletCalls.load();
    long frames = 0;
    for (auto _ : state) {
        level.engine.runFrame(1.0f / 60.0f);
        ++frames;
    }
    const AllocCount made = allocCount() - before;
    const double n = static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(made.calls) / n;
    state.counters["bytes_per_frame"] = static_cast<double>(made.bytes) / n;
    state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletCalls.load() - bulletBefore) / n;
    PhysicsWorld& physics = level.engine.service<PhysicsWorld>();
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
    state.counters["touching"] = static_cast<double>(physics.touchingPairCount());
    state.counters["speed_kmh"] = level.car->get<VehicleController>()->currentSpeed();
    state.counters["game_over"] = GamePlayControl::gameOver(level.engine) ? 1.0 : 0.0;
    state.counters["log_lines"] = static_cast<double>(level.engine.log.lines().size());
}
BENCHMARK(BM_LevelFrame)
    ->Iterations(30000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
