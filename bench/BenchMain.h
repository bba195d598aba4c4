// BenchMain: the main of every benchmark program, and its short mode.
//
//   PROGRAM [--benchmark_...]   the figures, as Google Benchmark prints them
//   PROGRAM --smoke             every benchmark for a few iterations and one repetition (ctest runs this
//   under
//                               the label "bench"): a check that the benchmark still does its work, in
//                               seconds
//
// A benchmark says what its work is with `expectWork(state, happened, "no checkpoint was passed")`; when that
// does not hold the run is marked as an error and the program exits with 1, in either mode. Speed is never a
// pass or a fail: the figures are for reading.
//
//     static void registerBenchmarks(const BenchRun& run) {
//         run.add("BM_LevelFrame",
//         BM_LevelFrame)->Iterations(run.iterations(30000))->Repetitions(run.repetitions(5));
//     }
//     int main(int argc, char** argv) { return benchMain(argc, argv, registerBenchmarks); }
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

/** How this run of a benchmark program goes: the full figures, or the short mode. */
struct BenchRun {
    /** Iterations of each benchmark in the short mode. */
    static constexpr long shortIterations = 3;

    bool smoke = false;

    /** Registers a benchmark; in the short mode it runs `shortIterations` times. */
    template <class Fn> benchmark::internal::Benchmark* add(const std::string& name, Fn&& fn) const {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn));
        if (smoke) b->Iterations(shortIterations);
        return b;
    }
    /** A fixed number of iterations for the figures; `few` in the short mode. */
    long iterations(long full, long few = shortIterations) const { return smoke ? few : full; }
    /** Repetitions for the figures; one in the short mode. */
    int repetitions(int full) const { return smoke ? 1 : full; }
};

/** Failures of expectWork in this program. */
inline int& benchWorkFailures() {
    static int failures = 0;
    return failures;
}

/** Marks the run as failed with `what` unless the measured work `happened`. */
inline void expectWork(benchmark::State& state, bool happened, const char* what) {
    if (happened) return;
    ++benchWorkFailures();
    state.SkipWithError(what);
}

/** Reads --smoke, registers the benchmarks, runs them; 1 when any found its work not done. */
inline int benchMain(int argc, char** argv, void (*registerBenchmarks)(const BenchRun&)) {
    BenchRun run;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--smoke") == 0)
            run.smoke = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
    registerBenchmarks(run);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return benchWorkFailures() > 0 ? 1 : 0;
}
