// Loading a scene of 500 objects and 200 behaviours from JSON text: parse, build, resolve references.
#include "BenchMain.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace {
// Carries one field of each kind the loader has to fill: a number, a count, a string, a reference
// to an object and a reference to another behaviour. The names given in describe are the keys that
// sceneText writes under "fields", so the two must change together.
struct Wired : Behaviour {
    float speed = 0;
    int count = 0;
    std::string label;
    Ref<SceneObject> target;
    Ref<Wired> peer;
    void describe(Describer& d) override {
        d.field("speed", speed);
        d.field("count", count);
        d.field("label", label);
        d.field("target", target);
        d.field("peer", peer);
    }
};

// Builds 50 roots with 9 children each, so 50 + 450 = 500 objects. The first four children of each
// root get a behaviour, and 50 x 4 = 200 meets the limit exactly at the last root.
std::string sceneText() {
    nlohmann::json roots = nlohmann::json::array();
    int behaviours = 0;
    for (int r = 0; r < 50; ++r) {
        nlohmann::json root = {{"name", fmt::format("root{}", r)}, {"children", nlohmann::json::array()}};
        for (int c = 0; c < 9; ++c) {
            nlohmann::json o = {{"name", fmt::format("o{}", c)},
                                {"transform", {{"position", {c, 0, r}}, {"rotation", {0, 10 * c, 0}}}}};
            if (behaviours < 200 && c < 4) {
                // The target lies in the next root, so it usually names an object that comes later
                // in the text, and the last root wraps round to /root0. Each peer is its own
                // root's o0, which carries a Wired because c = 0 is below 4; o0 therefore refers
                // to itself.
                o["components"] = {{{"type", "Wired"},
                                    {"fields",
                                     {{"speed", 1.5},
                                      {"count", c},
                                      {"label", "wired"},
                                      {"target", fmt::format("/root{}/o{}", (r + 1) % 50, c)},
                                      {"peer", fmt::format("/root{}/o0", r)}}}}};
                ++behaviours;
            }
            root["children"].push_back(o);
        }
        roots.push_back(root);
    }
    return nlohmann::json{{"objects", roots}}.dump();
}
} // namespace

static void BM_LoadSceneFromJson(benchmark::State& state) {
    TestEngine engine;
    // The name must equal the "type" string in the JSON, and the type has to be registered before
    // the first build.
    engine.registry.add<Wired>("Wired");
    SceneManager& scenes = engine.service<SceneManager>();
    // The text is made once, ahead of the loop, so writing the JSON is not part of the measured
    // time.
    const std::string text = sceneText();
    std::size_t objects = 0;
    for (auto _ : state) {
        std::string error;
        std::unique_ptr<Scene> scene = scenes.buildSceneFromText(text, "bench.json", "Bench", 1, &error);
        if (!scene) {
            expectWork(state, false, error.c_str());
            return;
        }
        objects = scene->objectCount();
        engine.replaceScene(std::move(scene)); // installs it: every behaviour comes to life
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["json_bytes"] = static_cast<double>(text.size());
    expectWork(state, objects == 500 && engine.activeScene().objectCount() == 500,
               "the scene has not its 500 objects");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_LoadSceneFromJson", BM_LoadSceneFromJson)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
