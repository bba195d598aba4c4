// The reference level layout, built in code so that other engines can build the very same one: a 129 x 129
// height field with 4 m cells (512 m square, gentle dunes of about +-2 m), static 2 m boxes in a grid
// (200 in 20 x 10 with 12 m spacing, or 4,000 in 100 x 40 over the same area), 30 checkpoint volumes of
// 8 x 4 x 8 m on an ellipse of 180 m x 120 m, the car prefab steering for the next checkpoint at steady
// throttle, and a HUD text rewritten every frame. With `real`, the game's level set-up is added as well:
// the level HUD, the drive controls and the vehicle camera.
//
// Each frame is 0.02 s: exactly one physics step and one frame.
//   BM_PeerLevelFrame/boxes/real   one frame; reports allocations per frame
//   peer_level_bench --frames N [--boxes B] [--real] [--window low|high] [--skip K]
//       runs N frames back to back outside the benchmark harness and prints READY, FIRST_FRAME and RESULT
//       lines (frames, elapsed_s, fps, checkpoint counts, the HUD text), for whole-process comparisons; with
//       --window each frame is drawn in a 1280 x 720 window at that quality without vsync (and waited for
//       until the GPU is done), for drawn-frame comparisons with the peer run by a windowed engine; the
//       first K frames (shader compiles, first uploads) are left out of the timing; the last drawn frame is
//       written to peer_level_drawn.png in the working folder
#include "AllocCounter.h"
#include "BenchMain.h"
#include "tests/support/TestEngine.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/GamePlayControl.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/window/WindowPresenter.h"

#include <epoxy/gl.h>

namespace {

constexpr int gridN = 129;
constexpr float cell = 4.0f;
constexpr float amplitude = 1.5f;
constexpr int checkpointCount = 30;
constexpr float pathRx = 180.0f, pathRz = 120.0f;

float rawHeight(float x, float z) {
    return amplitude * std::sin(x / 37.0f) * std::cos(z / 53.0f) +
           0.5f * amplitude * std::sin((x + z) / 91.0f);
}

struct PeerLevel;

/** A checkpoint volume: counts what enters and leaves, and tells the level. */
struct CheckpointVolume : Behaviour {
    PeerLevel* level = nullptr;
    int index = 0;
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider& c) override;
    void onTriggerLeave(Collider&) override { ++exits; }
};

/** Steady throttle, steering for the next checkpoint. */
struct CheckpointDriver : Behaviour {
    VehicleController* car = nullptr;
    SceneObject* target = nullptr;
    void onPhysicsStep() override {
        if (!car || !target) return;
        const glm::vec3 local = transform().inverseTransformPoint(target->transform.position());
        VehicleInput in;
        in.throttle = 0.8f;
        in.steer = std::clamp(std::atan2(local.x, local.z) / 0.5f, -1.0f, 1.0f);
        car->setInput(*this, in);
    }
};

/** The HUD line, rewritten every frame into the text's own buffer. */
struct Countdown : Behaviour {
    PeerLevel* level = nullptr;
    Text* label = nullptr;
    float remaining = 90.0f;
    void onFrame() override;
};

struct PeerLevel {
    TestEngine engine;
    float offset = 0.0f;
    std::vector<SceneObject*> checkpoints;
    std::vector<CheckpointVolume*> volumes;
    SceneObject* car = nullptr;
    VehicleController* controller = nullptr;
    CheckpointDriver* driver = nullptr;
    Text* hud = nullptr;
    int targetIndex = 0;
    int passed = 0;

    float heightAt(float x, float z) const { return rawHeight(x, z) - offset; }
    glm::vec3 pathPoint(int i) const {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / checkpointCount;
        const float x = pathRx * std::cos(a), z = pathRz * std::sin(a);
        return {x, heightAt(x, z), z};
    }

    PeerLevel(int boxes, bool real) {
        buildTerrain();
        buildBoxes(boxes);
        for (int i = 0; i < checkpointCount; ++i) {
            SceneObject& o = engine.createObject(fmt::format("Checkpoint{}", i));
            o.transform.setPosition(pathPoint(i) + glm::vec3(0, 2, 0));
            auto& box = o.add<BoxCollider>();
            box.isTrigger = true;
            box.size = {8, 4, 8};
            auto& v = o.add<CheckpointVolume>();
            v.level = this;
            v.index = i;
            checkpoints.push_back(&o);
            volumes.push_back(&v);
        }
        placeCar();
        buildHud();
        if (real) addLevelSetUp();
    }

    void buildTerrain() {
        std::vector<float> h(static_cast<std::size_t>(gridN * gridN));
        float lo = 1e9f, hi = -1e9f;
        for (int j = 0; j < gridN; ++j)
            for (int i = 0; i < gridN; ++i) {
                const float x = (static_cast<float>(i) - (gridN - 1) * 0.5f) * cell;
                const float z = (static_cast<float>(j) - (gridN - 1) * 0.5f) * cell;
                const float v = rawHeight(x, z);
                h[static_cast<std::size_t>(j * gridN + i)] = v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        offset = (lo + hi) * 0.5f;
        SceneObject& ground = engine.createObject("Terrain");
        ground.tag = "Terrain";
        const float half = (gridN - 1) * 0.5f * cell;
        ground.transform.setPosition({-half, lo - offset, -half});
        auto& t = ground.add<TerrainCollider>();
        t.columns = gridN;
        t.size = {2 * half, hi - lo, 2 * half};
        t.heights.reserve(h.size());
        for (float v : h)
            t.heights.push_back((v - lo) / (hi - lo));
    }

    void buildBoxes(int count) {
        const int nx = count >= 4000 ? 100 : 20;
        const int nz = count / nx;
        // The same area as the 20 x 10 grid at 12 m spacing.
        const float sx = 19 * 12.0f / static_cast<float>(nx - 1), sz = 9 * 12.0f / static_cast<float>(nz - 1);
        SceneObject& all = engine.createObject("Obstacles");
        for (int ix = 0; ix < nx; ++ix)
            for (int iz = 0; iz < nz; ++iz) {
                const float x = (static_cast<float>(ix) - (nx - 1) * 0.5f) * sx;
                const float z = (static_cast<float>(iz) - (nz - 1) * 0.5f) * sz;
                SceneObject& o = engine.createObject("Obstacle", &all);
                o.transform.setPosition({x, heightAt(x, z) + 0.5f, z});
                o.add<BoxCollider>().size = {2, 2, 2};
                auto& mesh = o.add<MeshRenderer>();
                mesh.mesh = MeshKind::Box;
                mesh.size = {2, 2, 2};
            }
    }

    void placeCar() {
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/vehicles/Car.json", &error);
        if (!prefab) throw std::runtime_error(error);
        const float a = -0.5f * glm::two_pi<float>() / checkpointCount;
        glm::vec3 start(pathRx * std::cos(a), 0.0f, pathRz * std::sin(a));
        start.y = heightAt(start.x, start.z) + 1.2f;
        glm::vec3 ahead = checkpoints[0]->transform.position() - start;
        ahead.y = 0;
        car = &engine.instantiate(*prefab, start, lookRotation(ahead));
        controller = car->get<VehicleController>();
        driver = &car->add<CheckpointDriver>();
        driver->car = controller;
        driver->target = checkpoints[0];
    }

    void buildHud() {
        SceneObject& layer = engine.createObject("HUD");
        layer.add<Canvas>();
        SceneObject& line = engine.createObject("Countdown", &layer);
        auto& rect = line.add<RectTransform>();
        rect.setAnchors({0, 1}, {0, 1});
        rect.setPivot({0, 1});
        rect.setSizeDelta({600, 40});
        hud = &line.add<Text>();
        auto& c = line.add<Countdown>();
        c.level = this;
        c.label = hud;
    }

    void addLevelSetUp() {
        SceneManager& scenes = engine.service<SceneManager>();
        std::string error;
        for (const char* path : {"prefabs/hud/LevelHud.json", "prefabs/vehicles/DriveControls.json"}) {
            SceneObject* prefab = scenes.loadTemplate(path, &error);
            if (!prefab) throw std::runtime_error(error);
            engine.instantiate(*prefab);
        }
        if (SceneObject* levelHud = engine.findObject("LevelHud"))
            if (auto* play = levelHud->get<GamePlayControl>()) play->levelTime = 1e6f;
        SceneObject& camera = engine.createObject("Camera");
        camera.add<Camera>();
        camera.add<VehicleCamera>().target = Ref<SceneObject>(car);
    }

    /** What the peer draws as well: the ground, a sun, and (unless the level set-up has one) a camera. */
    void addDrawnParts(bool real) {
        SceneObject* terrain = engine.findObject("/Terrain");
        auto& ground = terrain->add<MeshRenderer>();
        ground.mesh = MeshKind::Heightfield;
        ground.setMaterial(std::make_shared<Material>());
        ground.material()->colour = {0.85f, 0.8f, 0.6f, 1.0f};
        SceneObject& sun = engine.createObject("Sun");
        sun.transform.setEulerAngles({60, 0, 0});
        sun.add<Light>();
        if (real) return;
        SceneObject& camera = engine.createObject("Camera");
        camera.add<Camera>();
        camera.add<VehicleCamera>().target = Ref<SceneObject>(car);
    }

    void entered(int index, Collider& c) {
        if (c.attachedRigidBody() != controller->object().get<RigidBody>() || index != targetIndex) return;
        ++passed;
        targetIndex = (targetIndex + 1) % checkpointCount;
        driver->target = checkpoints[static_cast<std::size_t>(targetIndex)];
    }

    int enters() const {
        int n = 0;
        for (const CheckpointVolume* v : volumes)
            n += v->enters;
        return n;
    }
    int exits() const {
        int n = 0;
        for (const CheckpointVolume* v : volumes)
            n += v->exits;
        return n;
    }
};

void CheckpointVolume::onTriggerEnter(Collider& c) {
    ++enters;
    level->entered(index, c);
}

void Countdown::onFrame() {
    remaining = std::max(remaining - time().deltaTime(), 0.0f);
    const PeerLevel& l = *level;
    label->format("TIME {:05.2f}   CP {}/{}  LAP {}   {:3} km/h", remaining, l.passed % checkpointCount,
                  checkpointCount, l.passed / checkpointCount + 1,
                  static_cast<int>(l.controller->currentSpeed()));
}

void BM_PeerLevelFrame(benchmark::State& state) {
    PeerLevel level(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (int i = 0; i < 250; ++i)
        level.engine.runFrame(0.02f); // up to speed, every start and first allocation made
    const AllocCount before = allocCount();
    const glm::vec3 start = level.car->transform.position();
    long frames = 0;
    for (auto _ : state) {
        level.engine.runFrame(0.02f);
        ++frames;
    }
    expectWork(state, glm::length(level.car->transform.position() - start) > 0.01f, "the car did not move");
    expectWork(state, level.passed > 0, "no checkpoint was passed");
    const AllocCount made = allocCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(made.calls) / static_cast<double>(frames);
    state.counters["colliders"] = static_cast<double>(level.engine.service<PhysicsWorld>().colliderCount());
    state.counters["speed_kmh"] = level.controller->currentSpeed();
    state.counters["checkpoints"] = level.passed;
}
void registerBenchmarks(const BenchRun& run) {
    run.add("BM_PeerLevelFrame", BM_PeerLevelFrame)
        ->ArgNames({"boxes", "real"})
        ->Args({200, 0})
        ->Args({4000, 0})
        ->Args({200, 1})
        ->Args({4000, 1})
        ->Unit(benchmark::kMicrosecond);
}

long long unixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int runFrames(int frames, int boxes, bool real, const char* window, int skip) {
    const auto launch = std::chrono::steady_clock::now();
    PeerLevel level(boxes, real);
    if (window) {
        WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        WindowPresenter& screen = level.engine.service<WindowPresenter>();
        std::string why;
        if (!screen.open(options, why)) {
            std::fprintf(stderr, "no window: %s\n", why.c_str());
            return 1;
        }
        // The presenter takes the quality from the Device's setting each frame.
        const bool low = !std::strcmp(window, "low");
        level.engine.service<Device>().setLowQuality(low);
        screen.renderer()->setQuality(low ? RenderQuality::Low : RenderQuality::High);
        level.addDrawnParts(real);
    }
    for (int i = 0; i < skip; ++i)
        level.engine.runFrame(0.02f);
    if (window) glFinish();
    auto sinceLaunch = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launch).count();
    };
    std::printf("READY ms=%.1f unix_ms=%lld objects=%zu colliders=%zu\n", sinceLaunch(), unixMs(),
                level.engine.activeScene().objectCount(),
                level.engine.service<PhysicsWorld>().colliderCount());
    const AllocCount before = allocCount();
    const auto t0 = std::chrono::steady_clock::now();
    std::printf("FIRST_FRAME ms=%.1f unix_ms=%lld\n", sinceLaunch(), unixMs());
    for (int i = 0; i < frames; ++i)
        level.engine.runFrame(0.02f);
    if (window) glFinish();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const AllocCount made = allocCount() - before;
    std::printf(
        "RESULT frames=%d elapsed_s=%.4f fps=%.1f area_enters=%d area_exits=%d checkpoints_in_order=%d "
        "allocs_per_frame=%.2f car=(%.9g %.9g %.9g) hud=\"%s\"\n",
        frames, elapsed, frames / elapsed, level.enters(), level.exits(), level.passed,
        static_cast<double>(made.calls) / frames, level.car->transform.position().x,
        level.car->transform.position().y, level.car->transform.position().z, level.hud->text.c_str());
    if (window) {
        std::string why;
        level.engine.service<Device>().captureFrame("peer_level_drawn", why); // a look at what was timed
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 0, boxes = 200, skip = 0;
    bool real = false;
    const char* window = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--boxes") && i + 1 < argc)
            boxes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--real"))
            real = true;
        else if (!std::strcmp(argv[i], "--window") && i + 1 < argc)
            window = argv[++i];
        else if (!std::strcmp(argv[i], "--skip") && i + 1 < argc)
            skip = std::atoi(argv[++i]);
    }
    if (frames > 0) return runFrames(frames, boxes, real, window, skip);
    return benchMain(argc, argv, registerBenchmarks);
}
