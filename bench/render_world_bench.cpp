// The render world's packet build, headless, on the busiest level (the level whose scene registers the most
// renderers and particle effects, found by loading each in turn):
//
//   BM_PacketBuild   one RenderWorld::buildPacket of a steady frame of that level at 1280 x 720 with shadows
//                    (views, light, every registered renderer culled, keyed and sorted, particles, the
//                    widgets' list); counters: the level, renderers registered, items drawn, heap
//                    allocations per build once steady (the engine's frame between builds is not timed: each
//                    build is timed on its own, in the thread's CPU time, so that other work on the machine
//                    does not count)
#include <benchmark/benchmark.h>
#include <ctime>

#include "bench/AllocCounter.h"
#include "bench/BenchMain.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

namespace {
/** This thread's CPU time: a build's own cost, whatever else the machine runs meanwhile. */
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int busiestLevel(std::size_t& most) {
    int level = 1;
    most = 0;
    for (int i = 1; i <= 42; ++i) {
        TestEngine engine;
        engine.service<SceneManager>().load(i);
        engine.runFrames(2);
        const RenderWorld& world = engine.service<RenderWorld>();
        const std::size_t n = world.rendererCount() + world.particleEffectCount();
        if (n > most) {
            most = n;
            level = i;
        }
    }
    return level;
}
} // namespace

static void BM_PacketBuild(benchmark::State& state) {
    static std::size_t most = 0;
    static const int level = busiestLevel(most);
    TestEngine engine;
    engine.service<SceneManager>().load(level);
    engine.runFrames(120);
    RenderWorld& world = engine.service<RenderWorld>();
    PacketOptions options;
    options.screen = {1280, 720};
    for (int i = 0; i < 10; ++i)
        world.buildPacket({1280, 720}, options); // the lists reach their size
    long allocations = 0, builds = 0;
    for (auto _ : state) {
        engine.runFrame(1.0f / 60);
        const AllocCount before = allocCount();
        const double start = threadSeconds();
        benchmark::DoNotOptimize(world.buildPacket({1280, 720}, options));
        const double end = threadSeconds();
        allocations += (allocCount() - before).calls;
        ++builds;
        state.SetIterationTime(end - start);
    }
    expectWork(state, !world.packet().items.empty(), "the packet holds no draw item");
    state.counters["level"] = level;
    state.counters["renderers"] = static_cast<double>(world.rendererCount());
    state.counters["effects"] = static_cast<double>(world.particleEffectCount());
    state.counters["items"] = static_cast<double>(world.packet().items.size());
    state.counters["ui_vertices"] = static_cast<double>(world.packet().ui.vertices.size());
    state.counters["allocs_per_build"] =
        builds ? static_cast<double>(allocations) / static_cast<double>(builds) : 0.0;
}
static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_PacketBuild", BM_PacketBuild)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
