/*
 * Collects a run into `recording_` while the game plays. sceneLoading() starts it by taking the
 * seed and settings and installing two taps, which append drive inputs and input events; input()
 * and endOfFrame() append craft controls and frame lengths. finish() removes the taps and stores
 * the hash, after which nothing more is recorded.
 */
#include "platform/replay/RunRecorder.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/vehicle/DriveTap.h"
#include "platform/vehicle/WaterVehicle.h"

RunRecorder::RunRecorder(Engine& engine) : EngineService(engine) {}

RunRecorder::~RunRecorder() {
    // Both taps capture `this`, so they must not outlive the recorder.
    if (begun_ && !finished_) {
        DriveTap::of(engine()).car = nullptr;
        if (Input* input = engine().findService<Input>()) input->eventTap = nullptr;
    }
}

void RunRecorder::sceneLoading(const std::string& scene) {
    if (finished_) return;
    if (begun_) {
        // The count of finished frames is the number of the next one: after three frames (0 to 2)
        // a load is stamped 3.
        recording_.loads.push_back({static_cast<std::int64_t>(recording_.frames.size()), scene});
        return;
    }
    begun_ = true;
    recording_.seed = engine().random.seed();
    recording_.scene = scene;
    recording_.store = engine().store().all();
    DriveTap::of(engine()).car = [this](VehicleController&, VehicleInput& in) {
        recording_.car.push_back(in);
    };
    engine().service<Input>().eventTap = [this](const Input::Event& e) {
        recording_.input.push_back({static_cast<std::int64_t>(recording_.frames.size()), e});
    };
}

void RunRecorder::input() {
    if (!begun_ || finished_) return;
    craft_.clear();
    engine().findAll(craft_);
    for (WaterVehicle* c : craft_)
        if (c->isActiveAndEnabled()) recording_.craft.push_back({c->stickHeld(), c->throttleHeld()});
}

void RunRecorder::endOfFrame() {
    if (!begun_ || finished_) return;
    recording_.frames.push_back(engine().clock.unscaledDeltaTime());
    trace_.addFrame(engine());
}

RunRecording RunRecorder::finish(std::vector<std::string> end) {
    if (begun_ && !finished_) {
        DriveTap::of(engine()).car = nullptr;
        engine().service<Input>().eventTap = nullptr;
    }
    finished_ = true;
    recording_.hash = trace_.hex();
    recording_.end = std::move(end);
    return recording_;
}
