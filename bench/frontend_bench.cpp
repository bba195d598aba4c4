// The main menu scene: loading it from the content folder (the file, its prefabs, 14 models, 28 pages and
// their widgets, every behaviour brought to life), and one headless hub frame while the vehicle scroller
// eases between two pages and the showroom camera glides to the model on view.
#include "BenchMain.h"
#include "frontend/ScrollSnapRect.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"
#include "view/camera_movement.h"

#include <benchmark/benchmark.h>

static void BM_LoadMainMenu(benchmark::State& state) {
    TestEngine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    for (auto _ : state) {
        std::string error;
        if (!scenes.load(0, &error)) {
            expectWork(state, false, error.c_str());
            return;
        }
    }
    std::vector<SceneObject*> objects;
    engine.activeScene().collectObjects(objects);
    state.counters["objects"] = static_cast<double>(objects.size());
    expectWork(state, engine.activeScene().name() == "MainMenu" && !objects.empty(),
               "the main menu is empty");
}

static void BM_HubFrameWhileEasingAndGliding(benchmark::State& state) {
    TestEngine engine;
    std::string error;
    if (!engine.service<SceneManager>().load(0, &error)) {
        expectWork(state, false, error.c_str());
        return;
    }
    engine.runFrames(2);
    ScrollSnapRect* scroller = ScrollSnapRect::instance_of_MainScreen_Selection(engine).get();
    if (!scroller || !camera_movement::instance(engine)) {
        expectWork(state, false, "no vehicle scroller or showroom camera");
        return;
    }
    std::int64_t easing = 0, gliding = 0, frames = 0;
    for (auto _ : state) {
        // Each landing asks for the other page: the scroller eases, its refresh retargets the camera.
        if (!scroller->_lerp) scroller->LerpToPage(scroller->_currentPage == 0 ? 1 : 0);
        engine.runFrame(TestEngine::frameTime);
        easing += scroller->_lerp;
        gliding += camera_movement::move_of_tank_bool(engine);
        ++frames;
    }
    state.counters["easing_share"] = static_cast<double>(easing) / static_cast<double>(frames);
    state.counters["gliding_share"] = static_cast<double>(gliding) / static_cast<double>(frames);
    expectWork(state, easing > 0, "the vehicle scroller never eased");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_LoadMainMenu", BM_LoadMainMenu)->Unit(benchmark::kMillisecond);
    run.add("BM_HubFrameWhileEasingAndGliding", BM_HubFrameWhileEasingAndGliding)
        ->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
