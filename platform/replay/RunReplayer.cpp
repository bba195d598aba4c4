/*
 * Plays a RunRecording through the engine, counting recorded controls that run short or are left
 * over. play() restores the seed and settings, loads the scene, then for each frame does its
 * loads, feeds its events and runs the engine for the recorded length. Meanwhile the drive tap and
 * input() hand out controls in sequence through the cursors `car_` and `craft_`. The recording is
 * held by pointer, so it must outlive the replay and any later unusedInputs() call.
 */
#include "platform/replay/RunReplayer.h"

#include <fmt/format.h>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/DriveTap.h"
#include "platform/vehicle/WaterVehicle.h"

RunReplayer::RunReplayer(Engine& engine) : EngineService(engine) {}

RunReplayer::~RunReplayer() {
    if (playing_) DriveTap::of(engine()).car = nullptr;
}

std::size_t RunReplayer::unusedInputs() const {
    if (!recording_) return 0;
    return (recording_->car.size() - car_) + (recording_->craft.size() - craft_);
}

bool RunReplayer::load(const std::string& scene, std::string& error) {
    SceneManager& scenes = engine().service<SceneManager>();
    // Up to eight digits make a build index, which fits an int: "7" loads index 7, while
    // "123456789" is tried as a name.
    const bool index =
        !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos && scene.size() < 9;
    return index ? scenes.load(std::stoi(scene), &error) : scenes.load(std::string_view(scene), &error);
}

bool RunReplayer::play(const RunRecording& recording, std::string& error) {
    recording_ = &recording;
    car_ = craft_ = missing_ = 0;
    trace_ = TraceHash();
    engine().random.setSeed(recording.seed);
    StoredSettings& store = engine().store();
    for (const auto& [key, value] : recording.store)
        store.setInt(key, value);
    if (!load(recording.scene, error)) {
        error = fmt::format("scene {} did not load: {}", recording.scene, error);
        return false;
    }
    playing_ = true;
    // Inputs are matched to controllers by call order alone. Once the list runs out, the live
    // input stays as it is.
    DriveTap::of(engine()).car = [this](VehicleController&, VehicleInput& in) {
        if (car_ < recording_->car.size())
            in = recording_->car[car_++];
        else
            ++missing_;
    };
    Input& input = engine().service<Input>();
    std::size_t nextEvent = 0, nextLoad = 0;
    bool ok = true;
    for (std::size_t f = 0; f < recording.frames.size() && ok; ++f) {
        const auto frame = static_cast<std::int64_t>(f);
        // The cursor moves only on an exact frame match, so loads, like the events below, must be
        // in ascending frame order, as the recorder appends them.
        for (; nextLoad < recording.loads.size() && recording.loads[nextLoad].frame == frame; ++nextLoad)
            if (!load(recording.loads[nextLoad].scene, error)) {
                error = fmt::format("scene {} did not load: {}", recording.loads[nextLoad].scene, error);
                ok = false;
            }
        for (; nextEvent < recording.input.size() && recording.input[nextEvent].frame == frame; ++nextEvent)
            input.feed(recording.input[nextEvent].event);
        if (ok) engine().runFrame(recording.frames[f]);
    }
    DriveTap::of(engine()).car = nullptr;
    playing_ = false;
    return ok;
}

void RunReplayer::input() {
    if (!playing_) return;
    std::vector<WaterVehicle*> craft;
    engine().findAll(craft);
    for (WaterVehicle* c : craft) {
        // The recorder saves nothing for an inactive craft, so taking an entry for one would shift
        // the controls of those after it.
        if (!c->isActiveAndEnabled()) continue;
        if (craft_ >= recording_->craft.size()) {
            ++missing_;
            continue;
        }
        const RunRecording::CraftControls& k = recording_->craft[craft_++];
        c->steerByStick(k.stick);
        c->holdThrottle(k.throttle);
    }
}

void RunReplayer::endOfFrame() {
    if (playing_) trace_.addFrame(engine());
}
