// Stored-settings costs: a read from the in-memory copy (straight from the SQLite store, and through the
// StoredSettings interface as behaviours read it), and the end-of-frame commit of a level start's
// five writes to a WAL file (synchronous=NORMAL) in a temporary folder.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

#include "BenchMain.h"

#include "platform/store/SqliteSettings.h"

// mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a writable
// buffer, and the returned string is the path of the folder it has made.
static std::string makeTempFolder() {
    const std::string pattern =
        (std::filesystem::temp_directory_path() / "shoreline-store-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // The vector was copied from the characters alone, and mkdtemp reads a C string, so the
    // terminator has to be added.
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
    return buffer.data();
}

// Writes 14 stage keys, 14 vehicle keys and 7 single ones, 35 in all, so that reads search a store
// of realistic size. Levels_completed gets 3, the value that the read benchmarks check.
static void fillLikeAPlayedGame(StoredSettings& store) {
    for (int i = 1; i <= 14; ++i)
        store.setInt("stage" + std::to_string(i), i % 4);
    for (int i = 0; i < 14; ++i)
        store.setInt("Vehicle model " + std::to_string(i), i % 2);
    for (const char* key :
         {"Money", "Levels_completed", "level_selected", "musicbool", "done", "Car", "number"})
        store.setInt(key, 3);
}

static void BM_GetInt(benchmark::State& state) {
    auto store = SqliteSettings::open(":memory:");
    fillLikeAPlayedGame(*store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getInt("Levels_completed"));
    expectWork(state, store->getInt("Levels_completed") == 3, "the stored value did not read back");
}

// As a behaviour reads it: through the engine's StoredSettings, a virtual call whose target the compiler
// cannot see.
static void BM_GetIntThroughStoredSettings(benchmark::State& state) {
    auto store = SqliteSettings::open(":memory:");
    fillLikeAPlayedGame(*store);
    StoredSettings* settings = store.get();
    // Makes the compiler treat the pointer as used and possibly changed, so it cannot carry over
    // what it knows of the object from open and turn the virtual call into a direct one.
    benchmark::DoNotOptimize(settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(settings->getInt("Levels_completed"));
    expectWork(state, settings->getInt("Levels_completed") == 3, "the stored value did not read back");
}

// Measures a miss: RewardVideo is not among the keys that fillLikeAPlayedGame writes. The check
// passes -1 as the default, and getting it back shows that the key is absent.
static void BM_GetIntNeverWritten(benchmark::State& state) {
    auto store = SqliteSettings::open(":memory:");
    fillLikeAPlayedGame(*store);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->getInt("RewardVideo"));
    expectWork(state, store->getInt("RewardVideo", -1) == -1, "a key never written reads as written");
}

// The inner block closes both stores before the folder that holds their file is removed.
static void BM_CommitFiveWrites(benchmark::State& state) {
    const std::string folder = makeTempFolder();
    {
        auto store = SqliteSettings::open(folder + "/settings.db");
        if (!store) throw std::runtime_error("cannot open the bench store");
        fillLikeAPlayedGame(*store);
        // Commits the 35 setup values ahead of the loop, so the first timed commit carries five
        // writes like the later ones.
        store->commit();
        int32_t value = 0;
        for (auto _ : state) {
            ++value; // a new value each time, so every write really goes to the file
            for (const char* key : {"Pause", "LevelClear", "GameOver", "RewardVideo", "Load"})
                store->setInt(key, value);
            if (!store->commit()) {
                expectWork(state, false, store->lastError().c_str());
                // Leaves the loop instead of the function, so the folder is still removed after a
                // failed commit.
                break;
            }
        }
        // The writing store is closed first, so the value read below has to come from the file and
        // not from this store's memory. Load is the last of the five keys, so it must hold the
        // final value of the counter.
        store.reset();
        auto reopened = SqliteSettings::open(folder + "/settings.db");
        expectWork(state, reopened && value > 0 && reopened->getInt("Load") == value,
                   "the last commit is not in the file");
    }
    std::filesystem::remove_all(folder);
}

static void BM_CommitNothingPending(benchmark::State& state) {
    auto store = SqliteSettings::open(":memory:");
    bool committed = true;
    // commit stands on the left of &&, so it runs in each iteration even after one has failed,
    // while a single failure keeps the flag false to the end.
    for (auto _ : state)
        benchmark::DoNotOptimize(committed = store->commit() && committed);
    expectWork(state, committed, "a commit with nothing pending failed");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_GetInt", BM_GetInt);
    run.add("BM_GetIntThroughStoredSettings", BM_GetIntThroughStoredSettings);
    run.add("BM_GetIntNeverWritten", BM_GetIntNeverWritten);
    run.add("BM_CommitFiveWrites", BM_CommitFiveWrites)->Unit(benchmark::kMicrosecond);
    run.add("BM_CommitNothingPending", BM_CommitNothingPending);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
