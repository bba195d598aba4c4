// A real level frame: level 1 as the game ships it, started as its level page starts it (the level HUD
// with its countdown, drive controls, vehicle camera, the mission's checkpoints), its car driven by the
// vehicle autopilot from one of the level's goals to the next, as a player drives it.
//   BM_LevelFrame      one frame of 1/60 s; reports the heap allocations per frame (operator new and
//                      Bullet's own allocator), the bytes they ask for, the touching pairs, the car's speed
//                      and the checkpoints passed. Each repetition is a fresh level and a fixed 1,080 frames
//                      (18 s of play, short of the clear), so that every repetition times the same drive.
#include "AllocCounter.h"
#include "BenchMain.h"
#include "tests/support/TestEngine.h"

#include <LinearMath/btAlignedAllocator.h>
#include <algorithm>
#include <cstdlib>
#include <glm/geometric.hpp>
#include <stdexcept>

#include "flow/GamePlayControl.h"
#include "game/Playtest.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/DriveGoal.h"
#include "platform/vehicle/VehicleAutopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "vehicles/PlayerControl.h"

namespace {

std::atomic<long> bulletCalls{0};
void* bulletAlloc(std::size_t n) {
    bulletCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void bulletFree(void* p) {
    std::free(p);
}

/** Level 1 under way: its opening over, its car heading for the level's current goal. */
struct Level {
    TestEngine engine;
    VehicleController* car = nullptr;
    SceneObject* marker = nullptr;
    Ref<VehicleAutopilot> pilot;
    const SceneObject* goalObject = nullptr;
    int goalsPassed = 0;

    Level() {
        engine.log.setConsole(false);
        startAsLevelPage(engine, 1);
        std::string error;
        if (!engine.service<SceneManager>().load(1, &error)) throw std::runtime_error(error);
        engine.runFrame(TestEngine::frameTime);
        for (int i = 0; i < 60 * 10 && GamePlayControl::animPlaying(engine); ++i)
            engine.runFrame(TestEngine::frameTime);
        engine.runFrame(TestEngine::frameTime);
        PlayerControl* setup = engine.findFirst<PlayerControl>();
        car = setup && setup->vehicle() ? setup->vehicle()->getInChildren<VehicleController>() : nullptr;
        if (!car) throw std::runtime_error("level 1 placed no car");
        marker = &engine.activeScene().createObject("BenchGoal");
    }

    /** Points the autopilot at the level's goal; a new goal object counts as a checkpoint passed. */
    void steer() {
        DriveGoal goal;
        if (!findDriveGoal(engine.activeScene(), goal)) return;
        const bool moved = glm::length(goal.point - marker->transform.position()) > 0.5f;
        if (goal.object == goalObject && !moved && pilot) return;
        if (goalObject && goal.object != goalObject) ++goalsPassed;
        goalObject = goal.object;
        marker->transform.setPosition(goal.point);
        if (pilot) engine.destroy(*pilot);
        auto& p = car->object().add<VehicleAutopilot>();
        p.vehicle = Ref<VehicleController>(car);
        p.target = Ref<SceneObject>(marker);
        p.stopRadius = std::max(0.75f, goal.radius * 0.6f);
        pilot = Ref<VehicleAutopilot>(p);
    }

    void frame() {
        steer();
        engine.runFrame(TestEngine::frameTime);
    }
};

void BM_LevelFrame(benchmark::State& state) {
    Level level;
    const glm::vec3 start = level.car->object().transform.position();
    const AllocCount before = allocCount();
    const long bulletBefore = bulletCalls.load();
    long frames = 0;
    for (auto _ : state) {
        level.frame();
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
    state.counters["speed_kmh"] = level.car->currentSpeed();
    state.counters["checkpoints"] = level.goalsPassed;
    state.counters["game_over"] = GamePlayControl::gameOver(level.engine) ? 1.0 : 0.0;
    const float driven = glm::length(level.car->object().transform.position() - start);
    expectWork(state, driven > 0.01f, "the car did not move");
    expectWork(state, level.goalsPassed > 0, "no checkpoint was passed");
}

void registerBenchmarks(const BenchRun& run) {
    run.add("BM_LevelFrame", BM_LevelFrame)
        // The short mode drives the same 18 s once: the first checkpoint comes some seconds in.
        ->Iterations(run.iterations(1080, 1080))
        ->Repetitions(run.repetitions(10))
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);
    return benchMain(argc, argv, registerBenchmarks);
}
