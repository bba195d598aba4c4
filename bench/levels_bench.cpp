// The shipped levels headless: how long each takes to load, and what one frame of it costs while its
// vehicle drives circles on the island (a road vehicle) or on the sea (a water craft).
//   BM_LevelLoad/N      loads level N at once into a fresh engine (the engine's making is not timed)
//   BM_LevelFrame/N     one frame of 1/60 s of level N, its opening over and its vehicle circling; its
//                       speed_kmh is the vehicle's mean speed along its path during the frames timed
// The short mode (--smoke) takes the first, a middle and the last level.
#include <memory>
#include <stdexcept>
#include <string>

#include <glm/geometric.hpp>

#include "BenchMain.h"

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
        const bool loaded = scenes.load(index);
        state.PauseTiming();
        expectWork(state, loaded && engine->activeScene().buildIndex() == index, "the level did not load");
        engine.reset();
        state.ResumeTiming();
        if (!loaded) break;
    }
}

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
    const Transform& vehicle = setup->vehicle()->transform;
    glm::vec3 last = vehicle.position();
    double path = 0.0;
    long frames = 0;
    for (auto _ : state) {
        engine->runFrame(TestEngine::frameTime);
        const glm::vec3 at = vehicle.position();
        path += glm::length(at - last);
        last = at;
        ++frames;
    }
    const double kmh = frames ? 3.6 * path / (static_cast<double>(frames) * TestEngine::frameTime) : 0.0;
    state.counters["speed_kmh"] = kmh;
    state.counters["gameOver"] = GamePlayControl::gameOver(*engine) ? 1 : 0;
    expectWork(state, kmh > 1.0, "the vehicle did not move");
}

static void registerBenchmarks(const BenchRun& run) {
    auto* load = run.add("BM_LevelLoad", BM_LevelLoad)->Unit(benchmark::kMillisecond);
    auto* frame = run.add("BM_LevelFrame", BM_LevelFrame)->Unit(benchmark::kMicrosecond);
    for (int level = 1; level <= 42; ++level)
        if (!run.smoke || level == 1 || level == 21 || level == 42) {
            load->Arg(level);
            frame->Arg(level);
        }
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
