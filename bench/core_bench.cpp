// One headless frame of a scene with 500 objects and 200 behaviours, and the heap allocations it makes.
#include "BenchMain.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fmt/format.h>
#include <new>

namespace {
// Replaced global new and delete feed this counter, so it sees allocations from the whole program,
// not just the engine. The benchmark builds a fixed scene, warms it up, notes the count, then runs
// the timed frames and divides the difference by their number. Poses saved before the timed loop
// prove afterwards that behaviours really ran.
std::atomic<long> allocations{0};

struct Spinner : Behaviour {
    // Scaled by the frame's delta: at 1/60 s, 30 gives a turn of 0.5 per frame.
    float speed = 30.0f;
    void onFrame() override { transform().rotate({0, speed * time().deltaTime(), 0}); }
};
struct Idle : Behaviour {};
struct Stepper : Behaviour {
    glm::vec3 v{0, 0, 1};
    void onPhysicsStep() override { transform().translate(v * time().deltaTime()); }
};

void buildScene(Engine& engine) {
    // 50 roots of 10 objects each; 200 behaviours, half of them idle (they should cost nothing per frame).
    int behaviours = 0;
    for (int r = 0; r < 50; ++r) {
        SceneObject& root = engine.createObject(fmt::format("root{}", r));
        SceneObject* parent = &root;
        for (int c = 0; c < 9; ++c) {
            SceneObject& o = engine.createObject(fmt::format("o{}", c), parent);
            // Nests the tree: o0 hangs from the root, o1 to o3 from o0, o4 to o6 from o3, and o7
            // and o8 from o6, so moving o3 carries five descendants.
            if (c % 3 == 0) parent = &o;
            if (behaviours < 200 && c < 4) {
                // Each root takes four behaviours, on o0 to o3: Idle, Spinner, Idle, Stepper. Over
                // 50 roots that makes 100, 50 and 50.
                if (behaviours % 2 == 0)
                    o.add<Idle>();
                else if (behaviours % 4 == 1)
                    o.add<Spinner>();
                else
                    o.add<Stepper>();
                ++behaviours;
            }
        }
    }
}
} // namespace

// Counting replacements of the global allocation functions (this benchmark program only).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    // Relaxed order is enough, as only the total matters and no other data is published through
    // it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so a zero-size request asks for one byte and null means only
    // failure.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

static void BM_HeadlessFrame(benchmark::State& state) {
    TestEngine engine;
    buildScene(engine);
    for (int i = 0; i < 10; ++i)
        engine.runFrame(1.0f / 60); // warm up: starts, first routines
    const SceneObject* spun = engine.findFirst<Spinner>() ? &engine.findFirst<Spinner>()->object() : nullptr;
    const SceneObject* stepped =
        engine.findFirst<Stepper>() ? &engine.findFirst<Stepper>()->object() : nullptr;
    const glm::quat turnedBefore = spun ? spun->transform.rotation() : glm::quat();
    const glm::vec3 steppedBefore = stepped ? stepped->transform.position() : glm::vec3(0.0f);
    // Read after setup, warm-up and lookups, so their allocations stay out of the figure.
    const long before = allocations.load();
    long frames = 0;
    for (auto _ : state) {
        engine.runFrame(1.0f / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(frames));
    state.counters["objects"] = static_cast<double>(engine.activeScene().objectCount());
    // A null pointer fails this check too, so a scene without a Spinner cannot pass.
    expectWork(state, spun && spun->transform.rotation() != turnedBefore, "no spinner turned");
    expectWork(state, stepped && stepped->transform.position() != steppedBefore,
               "no physics-step behaviour moved");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_HeadlessFrame", BM_HeadlessFrame);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
