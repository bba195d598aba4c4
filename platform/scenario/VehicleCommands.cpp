#include "platform/scenario/VehicleCommands.h"

#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/vehicle/VehicleAutopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaterAutopilot.h"
#include "platform/vehicle/WaterVehicle.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

/** Runs `pilot` for at most `limit` frames or until it has finished, logs how it went, and ends it. */
template <class Pilot>
static void runPilot(ScenarioRunner& r, Pilot& pilot, const ScenarioRunner::Args& a, SceneObject& object,
                     std::int64_t limit) {
    Engine& engine = r.engine();
    Ref<Pilot> ref(pilot);
    for (std::int64_t i = 0; i < limit && ref && !ref->finished(); ++i)
        r.runFrames(1);
    if (!ref) throw ScenarioError(fmt::format("drive: the autopilot of {} was destroyed", object.path()));
    engine.log.info(fmt::format("drive {}: {} {}", a[0], ref->arrived() ? "arrived at" : "gave up on", a[1]));
    engine.log.info(
        fmt::format("drive {}: {:.1f} s, {:.1f} units from {}", a[0], ref->elapsed(), ref->distance(), a[1]));
    engine.destroy(*ref);
}

static void driveCommand(ScenarioRunner& r, const ScenarioRunner::Args& a) {
    r.requireArgs(a, 2, 3);
    SceneObject& object = r.findObject(a[0]);
    SceneObject& target = r.findObject(a[1]);
    const float seconds = a.size() > 2 ? r.parseFloat(a[2]) : 60.0f;
    if (!(seconds > 0.0f)) throw ScenarioError("drive: SECONDS must be more than 0");
    VehicleController* car = object.getInParent<VehicleController>();
    if (!car) car = object.getInChildren<VehicleController>();
    // Without a vehicle controller, a water craft is driven through its stick and throttle controls.
    WaterVehicle* craft = nullptr;
    if (!car) craft = object.getInParent<WaterVehicle>();
    if (!car && !craft) craft = object.getInChildren<WaterVehicle>();
    if (!car && !craft)
        throw ScenarioError(fmt::format("drive: {} has no VehicleController or water craft", object.path()));
    Engine& engine = r.engine();
    // Frames enough for the scaled time at the current time scale, and a cap so that a frozen game ends.
    const double scale = std::max(1e-3, static_cast<double>(engine.clock.timeScale()));
    const double frames = std::ceil(seconds / (r.frameTime() * scale)) + 2;
    r.requireFrames(frames); // refused before any frame runs, like a long `frame` line
    const auto limit = static_cast<std::int64_t>(frames);
    if (craft) {
        auto& pilot = craft->object().add<WaterAutopilot>();
        pilot.vehicle = Ref<WaterVehicle>(craft);
        pilot.target = Ref<SceneObject>(target);
        pilot.giveUpAfter = seconds;
        runPilot(r, pilot, a, object, limit);
        return;
    }
    auto& pilot = car->object().add<VehicleAutopilot>();
    pilot.vehicle = Ref<VehicleController>(car);
    pilot.target = Ref<SceneObject>(target);
    pilot.giveUpAfter = seconds;
    runPilot(r, pilot, a, object, limit);
}

void registerVehicleCommands(ScenarioRunner& runner) {
    runner.addCommand("drive", "drive OBJECT TARGET [SECONDS]", driveCommand);
}
