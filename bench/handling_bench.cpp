// How each of the 14 vehicle models handles, headless at a fixed frame of 1/60 s. Every manoeuvre starts
// a fresh world with the model's prefab from content/prefabs/vehicles/models/:
//   road vehicles, on flat sand (a height field tagged "Terrain"):
//     to50_s      full throttle from rest until 50 km/h
//     top_kmh     the highest speed under full throttle (40 s at most)
//     coast_m     from 50 km/h with no input until below 5 km/h
//     brake_m     from 50 km/h on the brake key (a full backward throttle) until below 1 km/h
//     circle_m    the turning circle (diameter) at full lock, held at 20 km/h
//     grip_g      the sideways acceleration (in g) at full lock, held at 50 km/h: how hard the tyres hold
//     drift_m     at rest with no input on a 5 degree slope: how far it moves in 10 s (the larger of facing
//                 downhill and standing across the slope)
//   water craft, on calm water, through their own controls (forward control, reverse control, stick):
//     the same figures, braking being the reverse control held until the craft stops going ahead.
// A figure that the vehicle never reaches (a craft slower than 50 km/h) reads -1, and its coast and brake
// start from its top speed instead.
//
//   handling_bench                 the figures, one benchmark per model
//   handling_bench --smoke         each model for one second of throttle: fails when one does not move
//                                  (ctest runs it under the label "bench")
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/geometric.hpp>

#include "BenchMain.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaterVehicle.h"
#include "tests/support/TestEngine.h"

namespace {

constexpr float frame = 1.0f / 60.0f;
constexpr float kmh = 3.6f;

/** The model prefabs, in page order. */
std::vector<std::string> modelPrefabs() {
    std::vector<std::string> names;
    const std::filesystem::path dir =
        std::filesystem::path(SHORELINE_TEST_CONTENT_DIR) / "prefabs" / "vehicles" / "models";
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

/** The driver's own input source on a road vehicle. */
struct Driver : Behaviour {};

/** One manoeuvre's world: the ground (or calm water) and the vehicle on it. */
struct Run {
    TestEngine engine;
    SceneObject* vehicle = nullptr;
    VehicleController* car = nullptr;
    WaterVehicle* craft = nullptr;
    Driver* driver = nullptr;
    // Ground speed over the last 0.1 s (six frames: exactly five physics steps), in km/h.
    std::vector<glm::vec3> recent;
    float time = 0.0f;

    enum class Ground { FlatSand, Slope };

    Run(const std::string& model, Ground ground, float heading = 0.0f) {
        engine.log.setConsole(false);
        float pitch = 0.0f, roll = 0.0f, y = 0.05f;
        if (ground == Ground::FlatSand) {
            SceneObject& sand = engine.createObject("Sand");
            sand.tag = "Terrain";
            sand.transform.setPosition({-3000, -1, -3000});
            auto& field = sand.add<TerrainCollider>();
            field.columns = 3;
            field.size = {6000, 2, 6000};
            field.heights = std::vector<float>(9, 0.5f); // flat, its top at y = 0
        } else {
            // 5 degrees down towards +Z through the origin.
            SceneObject& slope = engine.createObject("Slope");
            slope.tag = "Terrain";
            slope.transform.setPositionAndRotation({0, -0.5f, 0}, quatFromEuler({5, 0, 0}));
            slope.add<BoxCollider>().size = {400, 1, 400};
            // On the slope's surface, turned with it.
            pitch = heading == 0.0f ? 5.0f : 0.0f;
            roll = heading == 0.0f ? 0.0f : 5.0f;
        }
        std::string error;
        SceneObject* prefab =
            engine.service<SceneManager>().loadTemplate("prefabs/vehicles/models/" + model + ".json", &error);
        if (!prefab) throw std::runtime_error(error);
        vehicle = &engine.instantiate(*prefab, {0, y, 0}, quatFromEuler({pitch, heading, roll}));
        car = vehicle->getInChildren<VehicleController>();
        craft = vehicle->getInChildren<WaterVehicle>();
        if (!car && !craft) throw std::runtime_error(model + " is neither a road vehicle nor a water craft");
        driver = &engine.createObject("Driver").add<Driver>();
    }

    bool water() const { return craft != nullptr; }
    glm::vec3 where() const { return vehicle->transform.position(); }
    glm::vec3 heading() const { return vehicle->transform.forward(); }

    /** Speed along the ground in km/h, positive ahead. */
    float speed() const {
        if (car) return car->forwardSpeed();
        if (recent.size() < 7) return 0.0f;
        const glm::vec3 d = recent.back() - recent.front();
        const float along = glm::dot(glm::vec3(d.x, 0, d.z), heading());
        return along / (6.0f * frame) * kmh;
    }

    void step() {
        engine.runFrame(frame);
        time += frame;
        recent.push_back(where());
        if (recent.size() > 7) recent.erase(recent.begin());
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / frame)); i < n; ++i)
            step();
    }

    /** Throttle: 1 ahead, -1 brake (a road vehicle's full brake, a craft's reverse control), 0 none. */
    void controls(float throttle, float steer, bool brake = false) {
        if (car) {
            VehicleInput in;
            in.throttle = brake ? -1.0f : throttle; // the brake key: backwards, which brakes while rolling on
            in.steer = steer;
            car->setInput(*driver, in);
        } else {
            craft->holdThrottle(brake ? -1 : (throttle > 0.0f ? 1 : 0));
            craft->steerByStick(steer);
        }
    }

    /** Full throttle until `target` km/h or `limit` seconds; the time it took, or -1. */
    float accelerateTo(float target, float limit) {
        const float start = time;
        controls(1, 0);
        while (time - start < limit) {
            step();
            if (speed() >= target) return time - start;
        }
        return -1.0f;
    }
};

struct Figures {
    float to50 = -1, top = 0, coast = 0, brake = 0, circle = 0, grip = 0, drift = 0;
};

float horizontal(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

/** Up to 50 km/h (or the top speed when slower), then `ending` until the vehicle is down to `below`. */
float distanceFrom50(const std::string& model, float top, bool brake, float below) {
    Run r(model, Run::Ground::FlatSand);
    r.seconds(1.0f);
    const float from = std::min(50.0f, 0.97f * top);
    r.accelerateTo(from, 60.0f);
    const glm::vec3 start = r.where();
    const glm::vec3 ahead = r.heading();
    r.controls(0, 0, brake);
    float furthest = 0.0f;
    for (int i = 0; i < 60 * 120; ++i) {
        r.step();
        const glm::vec3 d = r.where() - start;
        furthest = std::max(furthest, glm::dot(glm::vec3(d.x, 0, d.z), ahead));
        if (r.time > 0.2f && r.speed() < below) break;
    }
    return r.water() && brake ? furthest : horizontal(r.where(), start);
}

struct Turn {
    float circle = -1; // diameter, m
    float lateral = 0; // sideways acceleration, in g
};

/**
 * Full lock to the right at `kmh` (reached driving straight first), the throttle eased to hold it; the
 * circle from the arc driven and the heading turned over four seconds once the turn has settled.
 */
Turn turnAt(const std::string& model, float kmh) {
    Run r(model, Run::Ground::FlatSand);
    r.seconds(1.0f);
    if (kmh > 20.0f) r.accelerateTo(kmh, 30.0f);
    float arc = 0.0f, turned = 0.0f;
    glm::vec3 last = r.where(), lastAhead = r.heading();
    const int settle = 60 * 6, measured = 60 * 4;
    for (int i = 0; i < settle + measured; ++i) {
        const float v = r.speed();
        if (r.car)
            r.controls(std::clamp((kmh - v) / 5.0f, 0.0f, 1.0f), 1.0f);
        else
            r.controls(v < kmh ? 1.0f : 0.0f, 1.0f);
        r.step();
        const glm::vec3 now = r.where(), ahead = r.heading();
        if (i >= settle) {
            arc += horizontal(now, last);
            const float a = std::atan2(lastAhead.x, lastAhead.z), b = std::atan2(ahead.x, ahead.z);
            float d = b - a;
            while (d > glm::pi<float>())
                d -= 2.0f * glm::pi<float>();
            while (d < -glm::pi<float>())
                d += 2.0f * glm::pi<float>();
            turned += std::fabs(d);
        }
        last = now;
        lastAhead = ahead;
    }
    Turn t;
    if (turned > 1e-3f) t.circle = 2.0f * arc / turned;
    const float seconds = static_cast<float>(measured) * frame;
    t.lateral = arc * turned / (seconds * seconds) / 9.81f; // speed times turning rate
    return t;
}

Figures measure(const std::string& model) {
    Figures f;
    bool water = false;
    {
        Run r(model, Run::Ground::FlatSand);
        water = r.water();
        r.seconds(1.0f);
        f.to50 = r.accelerateTo(50.0f, 30.0f);
        // On to the top speed: held until it gains less than 0.1 km/h in two seconds.
        float best = r.speed(), lastCheck = best;
        for (int i = 0; i < 60 * 40; ++i) {
            r.step();
            best = std::max(best, r.speed());
            if (i % 120 == 119) {
                if (best - lastCheck < 0.1f) break;
                lastCheck = best;
            }
        }
        f.top = best;
    }
    f.coast = distanceFrom50(model, f.top, false, 5.0f);
    f.brake = distanceFrom50(model, f.top, true, 1.0f);
    f.circle = turnAt(model, 20.0f).circle;
    f.grip = turnAt(model, 50.0f).lateral;
    {
        // At rest with no input: a road vehicle on the slope (facing downhill, then across it), a craft on
        // calm water. The figure is the larger of the two drifts.
        for (const float heading : {0.0f, 90.0f}) {
            Run r(model, water ? Run::Ground::FlatSand : Run::Ground::Slope, heading);
            r.seconds(0.5f);
            const glm::vec3 start = r.where();
            r.seconds(10.0f);
            f.drift = std::max(f.drift, horizontal(r.where(), start));
        }
    }
    return f;
}

void BM_Handling(benchmark::State& state, const std::string& model) {
    Figures f;
    for (auto _ : state)
        f = measure(model);
    state.counters["to50_s"] = f.to50;
    state.counters["top_kmh"] = f.top;
    state.counters["coast_m"] = f.coast;
    state.counters["brake_m"] = f.brake;
    state.counters["circle_m"] = f.circle;
    state.counters["grip_g"] = f.grip;
    state.counters["drift_m"] = f.drift;
    expectWork(state, f.top > 5.0f, "the vehicle did not move under full throttle");
}

/** The short mode: one second of full throttle; a model that does not move has not done the work. */
void BM_HandlingShort(benchmark::State& state, const std::string& model) {
    float moved = 0.0f;
    for (auto _ : state) {
        Run r(model, Run::Ground::FlatSand);
        r.seconds(0.5f);
        const glm::vec3 start = r.where();
        r.controls(1, 0);
        r.seconds(1.0f);
        moved = horizontal(r.where(), start);
    }
    state.counters["moved_m"] = moved;
    expectWork(state, moved > 1.0f, "the vehicle did not move under full throttle");
}

void registerBenchmarks(const BenchRun& run) {
    for (const std::string& model : modelPrefabs()) {
        if (run.smoke)
            run.add("BM_Handling/" + model, [model](benchmark::State& s) { BM_HandlingShort(s, model); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        else
            run.add("BM_Handling/" + model, [model](benchmark::State& s) { BM_Handling(s, model); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
