// Widget-layer costs: one frame of a busy screen (300 widgets on ten panels, 20 of them moved by animators,
// and a finger going down or up on a button: layout twice, the animators' advance, a hit test and event
// delivery), and a single hit test on that screen.
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "BenchMain.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestTouches.h"

using Json = nlohmann::json;

// Both anchors are the same point, given as a fraction of the parent, so the widget keeps the
// fixed size passed in and sits at an offset from that point.
static Json rect(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    return {{"type", "RectTransform"},
            {"fields",
             {{"anchorMin", {anchor.x, anchor.y}},
              {"anchorMax", {anchor.x, anchor.y}},
              {"anchoredPosition", {position.x, position.y}},
              {"sizeDelta", {size.x, size.y}}}}};
}

// An animator that slides its own widget back and forth once a second.
static Json slider(glm::vec2 position) {
    // Each key is a time in seconds and a position. The widget goes 40 units to the right in half
    // a second and is back at 1.0, so the loop restarts without a jump. The inner lists begin with
    // a number, so the JSON library takes them as arrays and not as name and value pairs.
    const Json keys = {{0.0, {position.x, position.y}},
                       {0.5, {position.x + 40, position.y}},
                       {1.0, {position.x, position.y}}};
    return {{"type", "Animator"},
            {"fields",
             {{"controller",
               {{"layers",
                 {{{"name", "Base"},
                   {"default", "Slide"},
                   {"states",
                    {{{"name", "Slide"},
                      {"clip",
                       {{"loop", true},
                        {"curves",
                         {{{"path", ""}, {"property", "anchoredPosition"}, {"keys", keys}}}}}}}}}}}}}}}}};
}

// Ten panels across the screen, each with 8 labelled buttons and 13 icons: 300 widgets under the canvas.
static Json screen(int animators) {
    // A panel counts itself, 8 buttons with a label each and 13 icons: 1 + 16 + 13 = 30 widgets,
    // and ten panels make the 300 that BM_UiFrame reports. A change to these loops has to change
    // that counter too.
    Json panels = Json::array();
    int animated = 0;
    for (int p = 0; p < 10; ++p) {
        Json children = Json::array();
        for (int b = 0; b < 8; ++b) {
            // The buttons run from 200 above the panel's centre down to -150 in steps of 50; at 40
            // high they leave gaps of 10.
            const glm::vec2 at(0, 200 - 50.0f * b);
            children.push_back(
                {{"name", "Button" + std::to_string(b)},
                 {"components",
                  {rect({0.5f, 0.5f}, at, {100, 40}), {{"type", "Image"}}, {{"type", "Button"}}}},
                 {"children",
                  {{{"name", "Label"},
                    {"components",
                     {rect({0.5f, 0.5f}, {0, 0}, {90, 30}),
                      {{"type", "Text"}, {"fields", {{"text", "Go"}}}}}}}}}});
        }
        for (int i = 0; i < 13; ++i) {
            // At rest the icons span -52 to -28 across, clear of the button centre at 0 that the
            // benchmarks touch.
            const glm::vec2 at(-40, 240 - 36.0f * i);
            Json components = {rect({0.5f, 0.5f}, at, {24, 24}), {{"type", "Image"}}};
            // Two icons a panel can be animated, so ten panels hold at most 20 animators, which is
            // the larger argument of BM_UiFrame. With 0 no icon gets one.
            if (animated < animators && i < 2) {
                components.push_back(slider(at));
                ++animated;
            }
            children.push_back({{"name", "Icon" + std::to_string(i)}, {"components", components}});
        }
        // The panels are anchored at 0.05, 0.15 and so on up to 0.95 of the width. On a screen
        // 1280 wide that is 128 apart, so panels 120 wide do not overlap.
        panels.push_back(
            {{"name", "Panel" + std::to_string(p)},
             {"components", {rect({0.05f + 0.1f * p, 0.5f}, {0, 0}, {120, 600}), {{"type", "InputGroup"}}}},
             {"children", children}});
    }
    return {
        {"objects", {{{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", panels}}}}};
}

// Throws when the scene cannot be built, so no benchmark goes on to measure an empty screen. The
// single frame at the end keeps the start-up work out of the timed loops.
static void load(Engine& engine, int animators) {
    std::string error;
    auto scene = engine.service<SceneManager>().buildSceneFromText(screen(animators).dump(), "bench.json",
                                                                   "Bench", -1, &error);
    if (!scene) throw std::runtime_error(error);
    engine.replaceScene(std::move(scene));
    engine.runFrame(1.0f / 60); // starts
}

static void BM_UiFrame(benchmark::State& state) {
    TestEngine engine;
    load(engine, static_cast<int>(state.range(0)));
    TestTouches fingers(engine);
    // Panel 4's first button sits at the middle of the screen's width, 200 above its centre.
    const glm::vec2 button(0.45f * 1280, 360 + 200);
    Button* target = engine.findObject("/Canvas/Panel4/Button0")->get<Button>();
    // One tap before timing shows that the point really hits the button. The press and the release
    // each get a frame of their own, as they do in the loop.
    fingers.down(button);
    engine.runFrame(1.0f / 60);
    fingers.up(button);
    engine.runFrame(1.0f / 60);
    expectWork(state, target->clickCount() == 1, "a tap does not reach the button");
    // The trial tap has already been counted, so the check after the loop compares with this
    // number and not with zero.
    const auto clicksBefore = target->clickCount();
    bool down = false;
    for (auto _ : state) {
        // Press and release alternate, so each iteration times one frame with one touch event, and
        // a full tap takes two iterations.
        if (down)
            fingers.up(button);
        else
            fingers.down(button);
        down = !down;
        engine.runFrame(1.0f / 60);
    }
    state.counters["widgets"] = 300;
    // A single iteration only presses the button, so a click can be expected from two iterations
    // on.
    if (state.iterations() >= 2) expectWork(state, target->clickCount() > clicksBefore, "no tap was a click");
}

// Asks for the same point, (576, 560), on a screen without animators, so every iteration tests an
// unchanged layout.
static void BM_UiHitTest(benchmark::State& state) {
    TestEngine engine;
    load(engine, 0);
    Ui& ui = engine.service<Ui>();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui.hitTest({0.45f * 1280, 560}));
    expectWork(state, static_cast<bool>(ui.hitTest({0.45f * 1280, 560})), "the hit test finds no widget");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_UiFrame", BM_UiFrame)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);
    run.add("BM_UiHitTest", BM_UiHitTest)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
