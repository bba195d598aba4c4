// The shipped levels headless: how long each takes to load, and what one frame of it costs while its
// vehicle drives circles on the island (a road vehicle) or on the sea (a water craft).
//   BM_LevelLoad/N      loads level N at once into a fresh engine (the engine's making is not timed)
//   BM_LevelFrame/N     one frame of 1/60 s of level N, its opening over and its vehicle circling
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "flow/GamePlayControl.h"
#include "game/Playtest.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaterVehicle.h"
#include "tests/support/TestEngine.h"
#include "vehicles/PlayerControl.h"

/** Holds the throttle and some lock, so that the vehicle drives circles where it starts. */
struct LevelBenchDriver : Behaviour {
    void onPhysicsStep() override {
        SceneObject& vehicle = object();
        if (auto* car = vehicle.getInChildren<VehicleController>()) {
            VehicleInput in;
            in.throttle = 0.5f;
            in.steer = -0.8f;
            car->setInput(*this, in);
        } else if (auto* craft = vehicle.getInChildren<WaterVehicle>()) {
            craft->holdThrottle(1);
            craft->steerByStick(1.0f); // tight circles, away from the pier beside the start
        }
    }
};

static std::unique_ptr<TestEngine> startedLevel(int index) {
    auto engine = std::make_unique<TestEngine>();
    engine->log.setConsole(false);
    startAsLevelPage(*engine, index);
    if (!engine->service<SceneManager>().load(index)) throw std::runtime_error("level did not load");
    return engine;
}

static void BM_LevelLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<TestEngine>();
        engine->log.setConsole(false);
        startAsLevelPage(*engine, index);
        SceneManager& scenes = engine->service<SceneManager>();
        state.ResumeTiming();
        if (!scenes.load(index)) throw std::runtime_error("level did not load");
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->DenseRange(1, 42)->Unit(benchmark::kMillisecond);

static void BM_LevelFrame(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    auto engine = startedLevel(index);
    // Through any opening, then a few seconds of driving so that the vehicle is under way. The countdown is
    // held (a long run would end the level, and a frozen game costs next to nothing).
    engine->runFrame(TestEngine::frameTime);
    for (int i = 0; i < 60 * 8 && GamePlayControl::animPlaying(*engine); ++i)
        engine->runFrame(TestEngine::frameTime);
    engine->runFrame(TestEngine::frameTime);
    if (auto* control = engine->findFirst<GamePlayControl>()) control->timedLevel = false;
    PlayerControl* setup = engine->findFirst<PlayerControl>();
    if (!setup || !setup->vehicle()) throw std::runtime_error("no vehicle placed");
    setup->vehicle()->add<LevelBenchDriver>();
    engine->runSeconds(3.0f);
    for (auto _ : state)
        engine->runFrame(TestEngine::frameTime);
    state.counters["gameOver"] = GamePlayControl::gameOver(*engine) ? 1 : 0;
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 42)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
