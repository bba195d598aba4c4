// What a level's mission behaviours add to a headless frame. Every level holds flat sand, the level car
// driving circles round the middle, a following camera marked main and a screen-overlay canvas. The mission
// content is a 30-checkpoint chain and a 10-child sequence (eight plain children, a pickup zone and a final
// zone) laid on the car's circle with their 40 HUD icons, and the radar minimap with the car as its player
// and 10 targets.
//   BM_FrameWithoutMissions          one frame of 1/60 s without any mission content
//   BM_FrameWithCourses              with the chain and the sequence (and the minimap's widgets, radar off)
//   BM_FrameWithMinimap              with the radar and its 10 targets (and the HUD icons, no courses)
//   BM_FrameWithMissions             with all of it
//   BM_FrameWithIdleMissionContent   all of it with every mission behaviour switched off: the widgets and
//                                    the trigger volumes alone
// WithMissions minus IdleMissionContent is what the behaviours themselves cost per frame; WithMissions minus
// WithoutMissions adds what the engine spends on their content (laying out the widgets, the trigger volumes
// in the physics world). The counters give the checkpoint passes per frame during the run.
#include <cmath>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "BenchMain.h"
#include "missions/CheckPoints.h"
#include "missions/Checkpoint.h"
#include "missions/LevelClear.h"
#include "missions/Subcheckpoint.h"
#include "missions/mycheckpoints.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/support/TestEngine.h"
#include "view/MiniMapRadar.h"

/** Holds the throttle and a little left lock, so that the car drives circles round the middle. */
struct MissionBenchDriver : Behaviour {
    void onStart() override {
        VehicleInput in;
        in.throttle = 0.6f;
        in.steer = -0.35f;
        if (auto* car = engine().findFirst<VehicleController>()) car->setInput(*this, in);
    }
};

static const float circleRadius = 14.0f; // about what the car drives at this lock

static std::string point(float angle, float radius) {
    return fmt::format("[{:.2f}, 1, {:.2f}]", -radius + radius * std::cos(angle), radius * std::sin(angle));
}

static std::string missionObjects(bool courses, bool minimap) {
    const float pi = 3.14159265f;
    std::string chain, list, icons, hudIcons;
    for (int i = 0; i < 30; ++i) {
        chain += fmt::format(R"({}{{"name": "C{}", "transform": {{"position": {}}},
          "components": [{{"type": "BoxCollider", "fields": {{"isTrigger": true, "size": [5, 4, 5]}}}}, {{"type": "Checkpoint"}}],
          "children": [{{"name": "Marker", "components": [{{"type": "MeshRenderer", "fields": {{"mesh": "cylinder"}}}}]}}]}})",
                             i ? ", " : "", i, point(2 * pi * i / 30, circleRadius + 1.0f));
        list += fmt::format("{}\"./C{}\"", i ? ", " : "", i);
        icons += fmt::format("{}\"/Hud/I{}\"", i ? ", " : "", i);
        hudIcons += fmt::format(
            R"(, {{"name": "I{}", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}})", i);
    }
    std::string children, seqIcons, targets, targetIcons, places;
    for (int i = 0; i < 10; ++i) {
        std::string extra;
        if (i == 8)
            extra =
                R"(, {"type": "LevelClear", "fields": {"parkingImage": "/Hud/Parking", "blackImage": "/Hud/Parking"}})";
        if (i == 9)
            extra = R"(, {"type": "LevelClear", "fields": {"parkingImage": "/Hud/Parking", "oneWay": true}})";
        children += fmt::format(R"({}{{"name": "S{}", "transform": {{"position": {}}},
          "components": [{{"type": "BoxCollider", "fields": {{"isTrigger": true, "size": [5, 4, 5]}}}},
                         {{"type": "Subcheckpoint", "fields": {{"Mid_Level_Checkpoint": {}}}}}{}],
          "children": [{{"name": "Marker", "components": [{{"type": "MeshRenderer", "fields": {{"mesh": "cylinder"}}}}]}}]}})",
                                i ? ", " : "", i, point(2 * pi * (i + 0.5f) / 10, circleRadius - 1.0f),
                                i >= 8 ? "true" : "false", extra);
        seqIcons += fmt::format("{}\"/Hud/J{}\"", i ? ", " : "", i);
        hudIcons += fmt::format(
            R"(, {{"name": "J{}", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}})", i);
        targets += fmt::format(R"({}{{"transform": "/Targets/P{}", "icon": "../T{}"}})", i ? ", " : "", i, i);
        places += fmt::format(R"({}{{"name": "P{}", "transform": {{"position": {}}}}})", i ? ", " : "", i,
                              point(2 * pi * i / 10, circleRadius + 3.0f));
        targetIcons += fmt::format(
            R"(, {{"name": "T{}", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}})", i);
    }
    return fmt::format(R"(
      {{"name": "Hud", "components": [{{"type": "Canvas"}}], "children": [
         {{"name": "Parking", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}}{},
         {{"name": "Window", "components": [{{"type": "RectTransform", "fields": {{"anchorMin": [0, 0], "anchorMax": [0, 0],
             "anchoredPosition": [100, 100], "sizeDelta": [200, 200]}}}}, {{"type": "Mask"}}],
          "children": [
            {{"name": "Map", "components": [{{"type": "RectTransform", "fields": {{"sizeDelta": [500, 500]}}}}, {{"type": "Image"}},
               {{"type": "MiniMapRadar", "enabled": {}, "fields": {{"playerIcon": "./PlayerIcon", "dummyIcon": "./Probe", "player": "/Car",
                  "viewArea": "..", "maskRect": "..", "terrainScale": [400, 400], "cirularView": true, "targets": [{}]}}}}],
             "children": [{{"name": "PlayerIcon", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}},
                          {{"name": "Probe", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}]}}]}}{}]}}]}},
      {{"name": "Chain", "components": [{{"type": "CheckPoints", "fields": {{"checkPoints": [{}], "checkPointsIcons": [{}],
          "greenMaterial": "GreenMarker", "RedMaterial": "RedMarker"}}}}], "children": [{}]}},
      {{"name": "Targets", "children": [{}]}},
      {{"name": "Route", "components": [{{"type": "AudioSource", "fields": {{"playOnAwake": false}}}},
          {{"type": "mycheckpoints", "fields": {{"checkPointsIcons": [{}], "greenMaterial": "GreenMarker", "RedMaterial": "RedMarker"}}}}],
       "children": [{}]}})",
                       hudIcons, minimap ? "true" : "false", minimap ? targets : "", targetIcons,
                       courses ? list : "", courses ? icons : "", courses ? chain : "", places, seqIcons,
                       courses ? children : "");
}

static std::string level(bool courses, bool minimap) {
    std::string objects = R"(
      {"name": "Ground", "tag": "Terrain", "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},
      {"prefab": "prefabs/vehicles/LevelCar.json", "transform": {"position": [0, 0.6, 0]}},
      {"name": "Driver", "components": [{"type": "MissionBenchDriver"}]},
      {"name": "Camera", "components": [{"type": "Camera", "fields": {"isMain": true}},
                                        {"type": "VehicleCamera", "fields": {"target": "/Car"}}]})";
    objects += ",";
    if (courses || minimap)
        objects += missionObjects(courses, minimap);
    else
        objects += R"({"name": "Hud", "components": [{"type": "Canvas"}]})";
    std::string text = R"({"objects": [)";
    text += objects;
    text += "]}";
    return text;
}

struct MissionBenchLevel {
    TestEngine engine;
    MissionBenchLevel(bool courses, bool minimap) {
        engine.log.setConsole(false);
        engine.registry.add<MissionBenchDriver>("MissionBenchDriver");
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(level(courses, minimap), "bench.json",
                                                                       "Bench", -1, &error);
        if (!scene) throw std::runtime_error(error);
        engine.replaceScene(std::move(scene));
        for (int i = 0; i < 120; ++i)
            engine.runFrame(1.0f / 60.0f); // the car settles and gets going
    }
};

/** Switches off every mission behaviour of the level, leaving its widgets and trigger volumes in place. */
template <class T> static void switchOff(Engine& engine) {
    std::vector<T*> all;
    engine.findAll(all, true);
    for (T* t : all)
        t->setEnabled(false);
}

static void runFrames(benchmark::State& state, bool courses, bool minimap, bool idle = false) {
    MissionBenchLevel level(courses, minimap);
    if (idle) {
        switchOff<CheckPoints>(level.engine);
        switchOff<Checkpoint>(level.engine);
        switchOff<mycheckpoints>(level.engine);
        switchOff<Subcheckpoint>(level.engine);
        switchOff<LevelClear>(level.engine);
        switchOff<MiniMapRadar>(level.engine);
    }
    const bool missions = courses;
    CheckPoints* chain = missions ? level.engine.findFirst<CheckPoints>() : nullptr;
    mycheckpoints* route = missions ? level.engine.findFirst<mycheckpoints>() : nullptr;
    const int passedBefore = chain ? chain->counter : 0;
    const int clearedBefore = route ? route->Current_check_point : 0;
    const VehicleController* car = level.engine.findFirst<VehicleController>();
    const glm::vec3 start = car ? car->object().transform.position() : glm::vec3(0.0f);
    for (auto _ : state)
        level.engine.runFrame(1.0f / 60.0f);
    if (missions && !idle) {
        state.counters["chainPassesPerFrame"] =
            benchmark::Counter(chain->counter - passedBefore, benchmark::Counter::kAvgIterations);
        state.counters["sequencePassesPerFrame"] = benchmark::Counter(
            route->Current_check_point - clearedBefore, benchmark::Counter::kAvgIterations);
        // The car starts inside the chain's first checkpoint: passed since the level began.
        expectWork(state, chain->counter > 0, "no checkpoint was passed");
    }
    expectWork(state, car && glm::length(car->object().transform.position() - start) > 0.01f,
               "the car did not move");
}

static void BM_FrameWithoutMissions(benchmark::State& state) {
    runFrames(state, false, false);
}
static void BM_FrameWithCourses(benchmark::State& state) {
    runFrames(state, true, false);
}
static void BM_FrameWithMinimap(benchmark::State& state) {
    runFrames(state, false, true);
}
static void BM_FrameWithMissions(benchmark::State& state) {
    runFrames(state, true, true);
}
static void BM_FrameWithIdleMissionContent(benchmark::State& state) {
    runFrames(state, true, true, true);
}

static void registerBenchmarks(const BenchRun& run) {
    const std::pair<const char*, void (*)(benchmark::State&)> all[] = {
        {"BM_FrameWithoutMissions", BM_FrameWithoutMissions},
        {"BM_FrameWithCourses", BM_FrameWithCourses},
        {"BM_FrameWithMinimap", BM_FrameWithMinimap},
        {"BM_FrameWithMissions", BM_FrameWithMissions},
        {"BM_FrameWithIdleMissionContent", BM_FrameWithIdleMissionContent},
    };
    for (const auto& [name, fn] : all)
        run.add(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(run.iterations(20000))
            ->Repetitions(run.repetitions(5));
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
