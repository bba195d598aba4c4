// The render world's packet build, headless, on the busiest level (the level whose scene registers the most
// renderers and particle effects, found by loading each in turn):
//
//   BM_PacketBuild   one RenderWorld::buildPacket of a steady frame of that level at 1280 x 720 with shadows
//                    (views, light, every registered renderer culled, keyed and sorted, particles, the
//                    widgets' list); counters: the level, renderers registered, items drawn, and the heap
//                    allocations of the builds: per build over the timed builds (`allocs_per_build`), how
//                    many of those builds allocated at all (`allocating_builds`: only a frame that shows
//                    something for the first time, such as a panel's texts or an effect's first burst, may),
//                    and per build of the same frame built again (`allocs_back_to_back`). The engine's frame
//                    between builds is not timed: each build is timed on its own, in the thread's CPU time,
//                    so that other work on the machine does not count.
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
    long allocations = 0, builds = 0, allocating = 0;
    for (auto _ : state) {
        engine.runFrame(1.0f / 60);
        const AllocCount before = allocCount();
        const double start = threadSeconds();
        benchmark::DoNotOptimize(world.buildPacket({1280, 720}, options));
        const double end = threadSeconds();
        const long made = (allocCount() - before).calls;
        allocations += made;
        allocating += made > 0;
        ++builds;
        state.SetIterationTime(end - start);
    }
    const int again = 100;
    const AllocCount beforeAgain = allocCount();
    for (int i = 0; i < again; ++i)
        benchmark::DoNotOptimize(world.buildPacket({1280, 720}, options));
    const long madeAgain = (allocCount() - beforeAgain).calls;
    expectWork(state, !world.packet().items.empty(), "the packet holds no draw item");
    state.counters["level"] = level;
    state.counters["renderers"] = static_cast<double>(world.rendererCount());
    state.counters["effects"] = static_cast<double>(world.particleEffectCount());
    state.counters["items"] = static_cast<double>(world.packet().items.size());
    state.counters["ui_vertices"] = static_cast<double>(world.packet().ui.vertices.size());
    state.counters["allocs_per_build"] =
        builds ? static_cast<double>(allocations) / static_cast<double>(builds) : 0.0;
    state.counters["allocating_builds"] = static_cast<double>(allocating);
    state.counters["allocs_back_to_back"] = static_cast<double>(madeAgain) / again;
}
static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_PacketBuild", BM_PacketBuild)->Unit(benchmark::kMicrosecond)->UseManualTime();
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
