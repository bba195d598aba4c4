// A bounded mutation fuzzer for the scene reader. Seeds are the JSON files of the game's content folder;
// each case mutates one seed a few times (bit flips, bytes and tokens that hostile files carry, deleted,
// repeated and spliced ranges, deep brackets, extreme numbers) and builds the result as a scene, whose
// prefab includes and templates come from the real content. A case passes when building returns, with a
// scene or with problems. The cases run in a child process: a crash or a hang there is counted, its input
// saved next to the test's temporary files, and the fuzzing goes on in a fresh child until the time is up.
//
// SHORELINE_FUZZ_SECONDS (default 20) bounds the time, SHORELINE_FUZZ_SEED (default 1) picks the cases.
// The cases per second and the crashes are printed at the end.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "tests/core/ChildProcess.h"
#include "tests/support/TestEngine.h"

namespace fs = std::filesystem;

namespace {
constexpr std::size_t maxInput = 1 << 20;

// Shared between the fuzzing child and the parent, which reads it after a crash.
struct FuzzShared {
    std::uint64_t cases;
    std::uint64_t built;   // cases that built a scene
    std::uint64_t badJson; // cases refused as bad JSON
    std::uint32_t length;
    char input[maxInput];
};

double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

std::vector<std::string> seedFiles() {
    std::vector<std::string> seeds;
    for (const auto& entry : fs::recursive_directory_iterator(SHORELINE_CONTENT_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return seeds;
}

const char* const tokens[] = {
    "1e400",
    "-1e400",
    "1e39",
    "-3.5e38",
    "18446744073709551616",
    "18446744073709551000",
    "9223372036854775808",
    "-2147483649",
    "2147483648",
    "1e-400",
    "NaN",
    "Infinity",
    "-0",
    "\"\\u0000\"",
    "\"a\\u0000b\"",
    "null",
    "true",
    "\"\"",
    "\"/\"",
    "\"..\"",
    "\"../..\"",
    "\"#\"",
    "\"./\"",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
    "{\"a\":{\"a\":{\"a\":{\"a\":{\"a\":{\"a\":",
    "\"prefab\": \"prefabs/hud/LevelHud.json\"",
    "{\"prefab\": \"prefabs/levels/TestLevel.json\"}",
    "{\"prefab\": \"prefabs/../build.json\"}",
    "\"children\": [",
    "\"components\": [",
    "\"overrides\": {",
    "\"fields\": {",
    "\"name\": \"n\"",
    "{\"name\": \"x\", \"children\": [",
    "{\"object\": \"/\", \"component\": \"\"}",
    "\"transform\": {",
    "\"rotation\": [1e39, 0, 0]",
    "\"\\ud800\"",
    "\xff\xfe",
    ",",
    ":",
    "]",
    "}",
    "\"",
};

// Stands for a value nested too deeply to be built as JSON here (dumping it would recurse that deep).
const char* const deepMark = "@deep@";

/** A valid JSON variant of a seed: some value replaced by a hostile one, a list item repeated or wrapped. */
std::string mutateTree(const std::string& seed, std::mt19937& rng) {
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    nlohmann::json doc = nlohmann::json::parse(seed, nullptr, false);
    if (doc.is_discarded()) return seed;
    const int rounds = 1 + static_cast<int>(pick(3));
    for (int r = 0; r < rounds; ++r) {
        std::vector<nlohmann::json*> nodes{&doc};
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->is_structured())
                for (auto& inner : *nodes[i])
                    nodes.push_back(&inner);
        nlohmann::json& target = *nodes[pick(nodes.size())];
        switch (pick(6)) {
        case 0: {
            static const nlohmann::json hostile[] = {1e39,
                                                     -1e300,
                                                     18446744073709551615u,
                                                     -9223372036854775807 - 1,
                                                     2147483648,
                                                     1e-320,
                                                     nullptr,
                                                     true,
                                                     "",
                                                     "/",
                                                     "#",
                                                     "..",
                                                     std::string("a\0b", 3),
                                                     nlohmann::json::array(),
                                                     nlohmann::json::object(),
                                                     {{"prefab", "prefabs/hud/LevelHud.json"}},
                                                     {{"prefab", "prefabs/levels/TestLevel.json"}},
                                                     {{"object", "/"}, {"component", "Image"}},
                                                     {1e39, 0, 0},
                                                     {0, 0, 0, 0, 0}};
            target = hostile[pick(std::size(hostile))];
            break;
        }
        case 1: { // nested lists around the value, now and then far too deep to build here
            if (pick(10) == 0) {
                target = deepMark;
                break;
            }
            const std::size_t depth = 1 + pick(80);
            for (std::size_t i = 0; i < depth; ++i)
                target = nlohmann::json::array({target});
            break;
        }
        case 2: // a list item repeated
            if (target.is_array() && !target.empty()) target.push_back(target[pick(target.size())]);
            break;
        case 3: // an object's value moved to another key it knows
            if (target.is_object() && target.size() > 1) {
                auto it = target.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(pick(target.size())));
                const std::string key = it.key();
                nlohmann::json value = *it;
                target.erase(key);
                target[target.begin().key()] = value;
            }
            break;
        case 4: // a structure emptied
            if (target.is_structured()) target.clear();
            break;
        default: // an object given an include or children of itself
            if (target.is_object()) {
                if (pick(2))
                    target["prefab"] = "prefabs/vehicles/Car.json";
                else
                    target["children"] = nlohmann::json::array({target, target});
            }
            break;
        }
    }
    std::string text = doc.dump(pick(2) ? -1 : 1);
    for (std::size_t mark = text.find(deepMark); mark != std::string::npos; mark = text.find(deepMark)) {
        const std::size_t depth = 1000 + pick(150000);
        text.replace(mark - 1, std::strlen(deepMark) + 2,
                     std::string(depth, '[') + "0" + std::string(depth, ']'));
    }
    // Keys written twice survive only in text: repeat one.
    const std::size_t key = text.find("\"name\":", pick(text.size() + 1));
    if (key != std::string::npos && pick(2)) text.insert(key, "\"name\": \"twice\", ");
    return text;
}

std::string mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
    if (std::uniform_int_distribution<int>(0, 1)(rng) == 0)
        return mutateTree(seeds[std::uniform_int_distribution<std::size_t>(0, seeds.size() - 1)(rng)], rng);
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    std::string s = seeds[pick(seeds.size())];
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        const std::size_t at = pick(s.size() + 1);
        switch (pick(8)) {
        case 0: // flip a bit
            if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1 << pick(8));
            break;
        case 1: { // a structural character
            static const char chars[] = "{}[],:\"0123456789eE.-+\\ \nntf";
            if (!s.empty()) s[pick(s.size())] = chars[pick(sizeof chars - 1)];
            break;
        }
        case 2: // a token of hostile files
            s.insert(at, tokens[pick(std::size(tokens))]);
            break;
        case 3: // drop a range
            s.erase(at, 1 + pick(32));
            break;
        case 4: { // repeat a range: keys twice, objects twice, prefabs included twice
            const std::string part = s.substr(at, 1 + pick(256));
            s.insert(pick(s.size() + 1), part);
            break;
        }
        case 5: { // splice in a range of another seed
            const std::string& other = seeds[pick(seeds.size())];
            const std::size_t from = pick(other.size() + 1);
            s.replace(at, pick(64), other.substr(from, 1 + pick(512)));
            break;
        }
        case 6: { // deep brackets, balanced or not
            // Now and then far deeper than any stack could follow by recursion.
            const std::size_t depth = 1 + (pick(20) == 0 ? pick(150000) : pick(3000));
            const bool object = pick(2) == 0;
            std::string opening;
            if (object)
                for (std::size_t i = 0; i < depth; ++i)
                    opening += "{\"k\":";
            s.insert(at, object ? opening : std::string(depth, '['));
            if (pick(2) == 0)
                s.insert(std::min(s.size(), at + depth * 5 + pick(8)),
                         std::string(depth, object ? '}' : ']'));
            break;
        }
        default: { // a number made extreme
            const std::size_t digit = s.find_first_of("0123456789", at);
            if (digit != std::string::npos) s.insert(digit, pick(2) ? "9999999999999999999999" : "1e30");
            break;
        }
        }
        if (s.size() > maxInput) s.resize(maxInput);
    }
    return s;
}

/** The fuzzing loop of one child: cases until `until`, each input in `shared` before it runs. */
int fuzzUntil(std::chrono::steady_clock::time_point until, unsigned seed, FuzzShared& shared,
              const std::vector<std::string>& seeds) {
    std::mt19937 rng(seed);
    GameEngineOptions options;
    options.storePath = ":memory:";
    auto engine = std::make_unique<TestEngine>(options);
    SceneManager* scenes = &engine->service<SceneManager>();
    std::uint64_t sinceFresh = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::string input = mutate(seeds, rng);
        // A tree mutation of a large seed can come back larger than the buffer the parent reads.
        if (input.size() > maxInput) input.resize(maxInput);
        shared.length = static_cast<std::uint32_t>(input.size());
        std::memcpy(shared.input, input.data(), input.size());
        std::string error;
        std::unique_ptr<Scene> scene =
            scenes->buildSceneFromText(input, "content/scenes/Fuzz.json", "Fuzz", -1, &error);
        if (!scene && error.empty()) return 3; // refused without a word
        if (scene) ++shared.built;
        if (error.find("bad JSON") != std::string::npos) ++shared.badJson;
        scene.reset();
        ++shared.cases;
        // A fresh engine now and then, so that its log and template store do not grow without end.
        if (++sinceFresh == 500) {
            engine = std::make_unique<TestEngine>(options);
            scenes = &engine->service<SceneManager>();
            sinceFresh = 0;
        }
    }
    return 0;
}
} // namespace

TEST(SceneFuzzTest, MutatedContentBuildsOrIsRefusedAndNeverCrashes) {
    const double seconds = envNumber("SHORELINE_FUZZ_SECONDS", 20.0);
    const unsigned baseSeed = static_cast<unsigned>(envNumber("SHORELINE_FUZZ_SEED", 1.0));
    const std::vector<std::string> seeds = seedFiles();
    ASSERT_FALSE(seeds.empty());

    void* memory =
        ::mmap(nullptr, sizeof(FuzzShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto& shared = *static_cast<FuzzShared*>(memory);
    shared.cases = shared.built = shared.badJson = 0;

    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    std::vector<std::string> crashes;
    for (unsigned child = 0; std::chrono::steady_clock::now() < until; ++child) {
        const ChildOutcome run = runInChild(
            [&](std::string&) { return fuzzUntil(until, baseSeed * 7919u + child, shared, seeds); },
            seconds + 60.0);
        if (run.exitedWith(0)) break;
        const fs::path saved =
            fs::temp_directory_path() / ("shoreline-fuzz-crash-" + std::to_string(crashes.size()) + ".json");
        std::ofstream(saved, std::ios::binary).write(shared.input, shared.length);
        crashes.push_back(run.describe().substr(0, 300) + ", input saved as " + saved.string());
        if (crashes.size() >= 50) break;
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "scene fuzz: " << shared.cases << " cases in " << elapsed << " s ("
              << static_cast<long>(static_cast<double>(shared.cases) / std::max(elapsed, 1e-9))
              << " per second; " << shared.built << " built, " << shared.badJson
              << " bad JSON, the rest refused otherwise), " << crashes.size() << " crashes\n";
    for (const std::string& c : crashes)
        ADD_FAILURE() << c;
    ::munmap(memory, sizeof(FuzzShared));
}
