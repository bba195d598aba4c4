// Animator costs: 20 panel animators with two-state controllers ("On" shows, off hides; each state a
// looping clip keying a child's scale and position, so every frame writes a pose) advancing one frame.
//   BM_AnimatePass          the Animation service's pass alone (step 6 of a frame)
//   BM_FrameWithAnimators   a whole headless frame, with "On" flipped every 30 frames so that the
//                           animators also start, blend and end transitions
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchMain.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

// Builds a scene of animated panels from one JSON controller and measures it at two levels: the
// animation pass called directly, and a complete engine frame. Both benchmarks construct their own
// Panels before the timed loop, so building and warming up the scene stays out of the figures.
// After the loop they pass expectWork a condition that holds when the animators did their part.
static const char* panelController = R"({
  "parameters": [{"name": "On", "type": "bool"}],
  "layers": [{"default": "Hidden",
    "states": [
      {"name": "Hidden", "clip": {"length": 1, "loop": true, "curves": [
        {"path": "Box", "property": "scale", "keys": [[0, [0, 0, 1]], [0.5, [0.1, 0.1, 1]], [1, [0, 0, 1]]]},
        {"path": "Box", "property": "position", "keys": [[0, [0, -40, 0]], [1, [0, -50, 0]]]}]}},
      {"name": "Shown", "tag": "Visible", "clip": {"length": 1, "loop": true, "curves": [
        {"path": "Box", "property": "scale", "keys": [[0, [1, 1, 1]], [0.5, [1.05, 1.05, 1]], [1, [1, 1, 1]]]},
        {"path": "Box", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 2, 0]]]}]}}],
    "transitions": [
      {"from": "Hidden", "to": "Shown", "duration": 0.2, "conditions": [{"parameter": "On", "is": true}]},
      {"from": "Shown", "to": "Hidden", "duration": 0.2, "conditions": [{"parameter": "On", "is": false}]}]}]})";

struct Panels {
    TestEngine engine;
    // Not owned: the animators live on the engine's objects, so these pointers are good while
    // `engine` lives.
    std::vector<Animator*> animators;

    explicit Panels(int count) {
        const AnimatorController controller =
            AnimatorController::fromJson(nlohmann::json::parse(panelController), engine);
        SceneObject& canvas = engine.createObject("Canvas");
        for (int i = 0; i < count; ++i) {
            SceneObject& panel = engine.createObject("Panel" + std::to_string(i), &canvas);
            // The name must stay "Box": the clip paths in the controller and the findChild in
            // BM_FrameWithAnimators both look for it.
            engine.createObject("Box", &panel);
            Animator& a = panel.add<Animator>();
            // Alternates the two clocks, so 20 panels give 10 animators of each mode.
            a.updateMode = i % 2 ? AnimatorUpdateMode::Unscaled : AnimatorUpdateMode::Normal;
            a.setController(controller);
            animators.push_back(&a);
        }
        for (int i = 0; i < 120; ++i)
            engine.runFrame(1.0f / 60.0f); // past the first entries and allocations
    }
};

static void BM_AnimatePass(benchmark::State& state) {
    Panels panels(20);
    Animation& animation = panels.engine.service<Animation>();
    for (auto _ : state)
        animation.animate();
    state.counters["animators"] = static_cast<double>(animation.animatorCount());
    expectWork(state, animation.animatorCount() == 20, "the animators did not join the animation service");
}

static void BM_FrameWithAnimators(benchmark::State& state) {
    Panels panels(static_cast<int>(state.range(0)));
    int frame = 0;
    bool on = false;
    const SceneObject* box =
        panels.animators.empty() ? nullptr : panels.animators[0]->object().findChild("Box");
    const glm::vec3 before = box ? box->transform.localPosition() : glm::vec3(0.0f);
    for (auto _ : state) {
        // Flips fall on frames 30, 60, 90: 0.5 s apart, longer than a 0.2 transition (12 frames),
        // so a blend ends before the next one starts.
        if (++frame % 30 == 0) {
            on = !on;
            for (Animator* a : panels.animators)
                a->setBool("On", on);
        }
        panels.engine.runFrame(1.0f / 60.0f);
    }
    // An empty scene has no box to check. The short mode's 3 iterations do not reach a flip, so
    // there the change comes from the Hidden clip itself, whose y goes from -40 to -50 in a
    // second.
    if (box) expectWork(state, box->transform.localPosition() != before, "no animator wrote a pose");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_AnimatePass", BM_AnimatePass);
    // The run with 0 panels is the baseline: the difference from the run with 20 is what the
    // animators add.
    run.add("BM_FrameWithAnimators", BM_FrameWithAnimators)->Arg(0)->Arg(20);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
