// Drawing costs on Mesa's llvmpipe at 1280 x 720 offscreen (SDL_VIDEODRIVER=offscreen is set here):
//
//   BM_HeadlessLevelFrame  the same frame without a window: what the game's own frame allocates
//   BM_DrawnLevelFrame     one frame of the test level with the car, a heightfield terrain, 200 boxes in
//                          four materials, the sea and the HUD: the engine's frame and its drawing, waited
//                          for until the GPU is done; counters: the median frame in ms, draw calls, renderers
//                          drawn, and heap allocations per frame once steady
//   BM_ColdStartToMenu     `shoreline play --frames 30` started as its own process: the time to the first
//                          drawn frame of the main menu (from the spawn to its line saying so; also as the
//                          command measures it from its own start), and its resident memory at the menu,
//                          also above that of a bare SDL2 GLES 3 context (bench/reference/bare_context)
//   BM_BareContextDrawing  the bare context drawing with 1 or 6 small programs (as many as the menu draws
//                          with): the driver's own charge for drawing at all, above a context that clears
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "BenchMain.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"

extern char** environ;

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every heap allocation of the process is counted, so that a steady frame can be checked for none.
static std::atomic<long long> allocations{0};
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The forms that return null rather than throw too (the driver's compiler asks for them): with only the
// throwing ones replaced, a sanitizer's own would hand out what these free.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

static void addLevelDressing(Engine& engine) {
    MaterialLibrary& materials = engine.service<MaterialLibrary>();
    // A rolling heightfield of 129 x 129 samples beside the track.
    SceneObject& terrain = engine.createObject("Terrain");
    terrain.transform.setPosition({-200, -2, 60});
    TerrainCollider& field = terrain.add<TerrainCollider>();
    field.columns = 129;
    field.size = {400, 12, 300};
    for (int z = 0; z < 129; ++z)
        for (int x = 0; x < 129; ++x)
            field.heights.push_back(0.5f + 0.25f * std::sin(x * 0.15f) * std::cos(z * 0.11f));
    MeshRenderer& ground = terrain.add<MeshRenderer>();
    ground.mesh = MeshKind::Heightfield;
    ground.setSharedMaterial(materials.find("Grass"));
    // 200 boxes in four materials, spread over the ground.
    const char* kinds[] = {"Wood", "Rock", "Road", "RedMarker"};
    for (int i = 0; i < 200; ++i) {
        SceneObject& box = engine.createObject("Box" + std::to_string(i));
        box.transform.setPosition({(i % 20) * 6.0f - 60.0f, 1.0f, 20.0f + (i / 20) * 8.0f});
        MeshRenderer& r = box.add<MeshRenderer>();
        r.size = {2, 2, 2};
        r.setSharedMaterial(materials.find(kinds[i % 4]));
    }
    SceneObject& sea = engine.createObject("Sea");
    sea.transform.setPosition({0, -1, 300});
    MeshRenderer& water = sea.add<MeshRenderer>();
    water.mesh = MeshKind::Plane;
    water.size = {2000, 1, 2000};
    water.setSharedMaterial(materials.find("Sea"));
}

static void BM_HeadlessLevelFrame(benchmark::State& state) {
    TestEngine engine;
    const bool loaded = engine.service<SceneManager>().load(1);
    addLevelDressing(engine);
    for (int i = 0; i < 60; ++i)
        engine.runFrame(1.0f / 60);
    const std::int64_t framesBefore = engine.clock.frameCount();
    long long allocated = 0, frames = 0;
    for (auto _ : state) {
        const long long before = allocations.load();
        engine.runFrame(1.0f / 60);
        allocated += allocations.load() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
    expectWork(state, loaded && engine.clock.frameCount() > framesBefore, "level 1 did not load or run");
}

static void BM_DrawnLevelFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TestEngine engine;
    WindowPresenter& screen = engine.service<WindowPresenter>();
    std::string why;
    if (!screen.open(WindowOptions{}, why)) {
        expectWork(state, false, why.c_str());
        return;
    }
    // The presenter takes the quality from the Device's setting each frame.
    engine.service<Device>().setLowQuality(state.range(0) == 0);
    screen.renderer()->setQuality(state.range(0) ? RenderQuality::High : RenderQuality::Low);
    engine.service<SceneManager>().load(1);
    addLevelDressing(engine);
    for (int i = 0; i < 60; ++i)
        engine.runFrame(1.0f / 60);
    glFinish();
    std::vector<double> ms;
    ms.reserve(100000);
    long long allocated = 0, frames = 0;
    for (auto _ : state) {
        const long long before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        engine.runFrame(1.0f / 60);
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        allocated += allocations.load() - before;
        ++frames;
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::string why2;
    engine.service<Device>().captureFrame("render_bench_level",
                                          why2); // a look at what was measured, in the working folder
    std::sort(ms.begin(), ms.end());
    const RenderStats& stats = screen.renderer()->stats();
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["scene_draws"] = stats.sceneDraws;
    state.counters["shadow_draws"] = stats.shadowDraws;
    state.counters["ui_draws"] = stats.uiDraws;
    state.counters["renderers_drawn"] = stats.items;
    state.counters["culled"] = stats.culled;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocated) / static_cast<double>(frames) : 0.0;
    expectWork(state, stats.drawCalls > 0 && stats.sceneDraws > 0, "no draw call was made");
}

namespace {
/** What a program started as its own process printed; `ok` when it started and exited with 0. `marker`: the
 * milliseconds from the spawn until it printed that text go to `seenMs` (-1 when it never did). */
struct Spawned {
    bool ok = false;
    std::string text;
    double seenMs = -1.0;
};
Spawned spawnAndRead(std::vector<std::string> words, const char* marker = nullptr) {
    Spawned out;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::array<char, 512> buf;
    for (ssize_t n; (n = read(pipeFds[0], buf.data(), buf.size())) > 0;) {
        out.text.append(buf.data(), static_cast<std::size_t>(n));
        if (marker && out.seenMs < 0.0 && out.text.find(marker) != std::string::npos)
            out.seenMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
    close(pipeFds[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    out.ok = spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

/** The resident memory that bare_context reports with `programs` drawn (loaded from their binaries in
 * `binaries` when given); 0 when it could not run. */
double bareContextMegabytes(int programs, const std::string& binaries = "") {
    std::vector<std::string> words = {SHORELINE_BARE_CONTEXT, "--programs", std::to_string(programs)};
    if (!binaries.empty()) words.insert(words.end(), {"--binaries", binaries});
    const Spawned bare = spawnAndRead(std::move(words));
    const std::size_t at = bare.text.find("resident memory ");
    double mb = 0.0;
    if (bare.ok && at != std::string::npos) std::sscanf(bare.text.c_str() + at, "resident memory %lf", &mb);
    return mb;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
} // namespace

static void BM_ColdStartToMenu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::vector<double> first, inProcess, rss, bare;
    for (auto _ : state) {
        const Spawned play = spawnAndRead({SHORELINE_BINARY, "--store", ":memory:", "play", "--frames", "30"},
                                          "first frame after ");
        const std::size_t at = play.text.find("first frame after ");
        const std::size_t mem = play.text.find("resident memory ");
        if (!play.ok || at == std::string::npos || mem == std::string::npos) {
            expectWork(state, false, ("shoreline play failed: " + play.text).c_str());
            return;
        }
        double ms = 0, mb = 0;
        std::sscanf(play.text.c_str() + at, "first frame after %lf ms", &ms);
        std::sscanf(play.text.c_str() + mem, "resident memory %lf MB", &mb);
        first.push_back(play.seenMs);
        inProcess.push_back(ms);
        rss.push_back(mb);
        bare.push_back(bareContextMegabytes(0)); // in turn with the game's runs, under the same load
    }
    state.counters["first_menu_frame_ms"] = median(first);
    state.counters["first_frame_in_process_ms"] = median(inProcess);
    state.counters["rss_at_menu_MB"] = median(rss);
    state.counters["bare_context_MB"] = median(bare);
    state.counters["above_bare_MB"] = median(rss) - median(bare);
    expectWork(state, median(first) > 0.0, "the main menu drew no first frame");
    expectWork(state, median(bare) > 0.0, "bare_context did not run");
}

static void BM_BareContextDrawing(benchmark::State& state) {
    // What the driver itself charges for drawing with N small programs, above a context that only clears:
    // the programs loaded from their binaries, as the game's starts after the first load theirs.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path binaries =
        std::filesystem::temp_directory_path() / ("shoreline-bare-context-" + std::to_string(getpid()));
    std::filesystem::create_directories(binaries);
    const int programs = static_cast<int>(state.range(0));
    bareContextMegabytes(programs, binaries.string()); // compiles them and keeps their binaries
    std::vector<double> clears, draws;
    for (auto _ : state) {
        clears.push_back(bareContextMegabytes(0));
        draws.push_back(bareContextMegabytes(programs, binaries.string()));
    }
    std::filesystem::remove_all(binaries);
    state.counters["bare_context_MB"] = median(clears);
    state.counters["with_programs_MB"] = median(draws);
    state.counters["above_bare_MB"] = median(draws) - median(clears);
    expectWork(state, median(clears) > 0.0 && median(draws) > 0.0, "bare_context did not run");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_HeadlessLevelFrame", BM_HeadlessLevelFrame)->Unit(benchmark::kMillisecond);
    auto* drawn = run.add("BM_DrawnLevelFrame", BM_DrawnLevelFrame)
                      ->ArgName("high")
                      ->Arg(1)
                      ->Arg(0)
                      ->Unit(benchmark::kMillisecond);
    if (!run.smoke) drawn->MinTime(3.0);
    run.add("BM_ColdStartToMenu", BM_ColdStartToMenu)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(run.iterations(7, 1));
    run.add("BM_BareContextDrawing", BM_BareContextDrawing)
        ->ArgName("programs")
        ->Arg(1)
        ->Arg(6)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(run.iterations(5, 1));
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
