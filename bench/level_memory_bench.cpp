// The game's memory over many level loads in one process, in a window as a player's game draws them: the
// main menu, then the levels 1 to 42 in turn, back to the menu after each round of the 42, each scene drawn
// for a few frames, with the speakers open as `play` has them. A cache that keeps what every level brought,
// or a list that grows with each load, shows as resident memory that keeps rising from round to round.
//
//   BM_LevelLoadsInWindow   one level load and its frames; the counters give the resident memory (MB)
//                           after the first load of level 1, after the last load of level 1 (the same scene
//                           a round or more later: `growth_MB` is the difference), at the end and at its
//                           highest, and the loads made; `growth_after_first_round_MB` is the growth from
//                           the second load of level 1 on, once the first round has compiled the programs
//                           that only later levels draw
//   level_memory_bench --loads N [--frames F] [--every K]
//       N level loads outside the benchmark harness, printing "loads L level V resident M MB heap H MB"
//       after the first load and every K loads after it (42 unless given: then always after level 1), and
//       after the last, then a RESULT line with the same figures as the counters; F frames drawn after
//       each load (3 unless given)
//
// Resident memory is read from /proc/self/status (0 where there is none); "heap" is what the C library's
// allocator has handed out and not had back (glibc only).
#include "BenchMain.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "game/Playtest.h"
#include "platform/audio/Audio.h"
#include "platform/openal/OpenAlAudioBackend.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/WindowPresenter.h"
#include "progress/Progress.h"

namespace {

/** A line of /proc/self/status ("VmRSS", "VmHWM") in MB; 0 where there is none. */
double statusMegabytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%lf", &kb) == 1)
            break;
    std::fclose(f);
    return kb / 1024.0;
}

double heapMegabytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

/** One engine with a window and speakers, loading the levels in turn. */
class LevelLoads {
public:
    explicit LevelLoads(int framesPerLoad) : frames_(framesPerLoad) {}

    bool open(std::string& why) {
        engine_.log.setConsole(false);
        WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        if (!engine_.service<WindowPresenter>().open(options, why)) return false;
        std::string noSound;
        if (auto speakers = OpenAlAudioBackend::open(&noSound))
            engine_.service<Audio>().useBackend(std::move(speakers));
        return true;
    }

    /** Loads the next level and draws its frames; false when it did not load. */
    bool next() {
        const int level = loads_ % Progress::levelCount + 1;
        SceneManager& scenes = engine_.service<SceneManager>();
        if (level == 1) {
            // The game starts at the menu, and a player comes back to it after a round of the levels.
            if (!scenes.load(0)) return false;
            engine_.runFrames(frames_);
        }
        startAsLevelPage(engine_, level);
        if (!scenes.load(level) || scenes.activeIndex() != level) return false;
        engine_.runFrames(frames_);
        ++loads_;
        level_ = level;
        drawn_ = drawn_ || engine_.service<WindowPresenter>().framesDrawn() > 0;
        return true;
    }
    int loads() const { return loads_; }
    int level() const { return level_; }
    bool drawn() const { return drawn_; }

private:
    TestEngine engine_;
    int frames_;
    int loads_ = 0;
    int level_ = 0;
    bool drawn_ = false;
};

/** Resident memory after the first, the second and the latest load of level 1. The first round also
 * compiles the programs that only later levels draw (a start compiles only the first frame's), so the
 * growth from the second load on is what keeps rising from round to round; 0 before a second round. */
struct MemoryFigures {
    double firstLevelOne = 0.0, secondLevelOne = 0.0, lastLevelOne = 0.0;
    int levelOneLoads = 0;

    void afterLoad(const LevelLoads& run) {
        if (run.level() != 1) return;
        lastLevelOne = statusMegabytes("VmRSS");
        ++levelOneLoads;
        if (levelOneLoads == 1) firstLevelOne = lastLevelOne;
        if (levelOneLoads == 2) secondLevelOne = lastLevelOne;
    }
    double growth() const { return lastLevelOne - firstLevelOne; }
    double growthAfterFirstRound() const { return levelOneLoads >= 2 ? lastLevelOne - secondLevelOne : 0.0; }
};

void BM_LevelLoadsInWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    LevelLoads run(3);
    std::string why;
    if (!run.open(why)) {
        expectWork(state, false, ("no window: " + why).c_str());
        return;
    }
    MemoryFigures figures;
    bool loaded = true;
    for (auto _ : state) {
        loaded = run.next();
        if (!loaded) break;
        figures.afterLoad(run);
    }
    state.counters["rss_first_MB"] = figures.firstLevelOne;
    state.counters["rss_last_same_level_MB"] = figures.lastLevelOne;
    state.counters["growth_MB"] = figures.growth();
    state.counters["growth_after_first_round_MB"] = figures.growthAfterFirstRound();
    state.counters["rss_end_MB"] = statusMegabytes("VmRSS");
    state.counters["rss_highest_MB"] = statusMegabytes("VmHWM");
    state.counters["loads"] = run.loads();
    expectWork(state, loaded && run.loads() > 0, "a level did not load");
    expectWork(state, run.drawn(), "no frame was drawn");
}

int printLoads(int loads, int frames, int every) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    LevelLoads run(frames);
    std::string why;
    if (!run.open(why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return 1;
    }
    MemoryFigures figures;
    while (run.loads() < loads) {
        if (!run.next()) {
            std::fprintf(stderr, "level load %d failed\n", run.loads() + 1);
            return 1;
        }
        figures.afterLoad(run);
        if ((run.loads() - 1) % every == 0 || run.loads() == loads) {
            std::printf("loads %d level %d resident %.1f MB heap %.1f MB\n", run.loads(), run.level(),
                        statusMegabytes("VmRSS"), heapMegabytes());
            std::fflush(stdout);
        }
    }
    std::printf("RESULT loads=%d rss_first_MB=%.1f rss_second_MB=%.1f rss_last_same_level_MB=%.1f "
                "growth_MB=%.1f growth_after_first_round_MB=%.1f rss_end_MB=%.1f rss_highest_MB=%.1f\n",
                run.loads(), figures.firstLevelOne, figures.secondLevelOne, figures.lastLevelOne,
                figures.growth(), figures.growthAfterFirstRound(), statusMegabytes("VmRSS"),
                statusMegabytes("VmHWM"));
    return 0;
}

void registerBenchmarks(const BenchRun& run) {
    run.add("BM_LevelLoadsInWindow", BM_LevelLoadsInWindow)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(run.iterations(2000))
        ->Repetitions(1);
}

} // namespace

int main(int argc, char** argv) {
    int loads = 0, frames = 3, every = Progress::levelCount;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--loads"))
            loads = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--every"))
            every = std::atoi(argv[++i]);
    }
    if (loads > 0) return printLoads(loads, std::max(frames, 1), every > 0 ? every : Progress::levelCount);
    return benchMain(argc, argv, registerBenchmarks);
}
