/*
 * Plays a level from load to result with an autopilot at the controls. playtestLevel builds an
 * engine, stores the level page's choices, loads the scene and passes it to playLoadedLevel, which
 * fills the same PlaytestResult. Its loop asks the scene for the current goal, lets a Pilot steer
 * there, steps one frame and then looks for a dead end. The gameplay flags are references into the
 * running game, so the loop sees them change as frames run. Whatever ended the loop, the flags
 * have the last word on the outcome, and describePlaytest turns the result into one line.
 */
#include "game/Playtest.h"

#include "flow/GamePlayControl.h"
#include "flow/LevelRecord.h"
#include "game/RunReplay.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StoredSettings.h"
#include "platform/replay/RunRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/vehicle/DriveGoal.h"
#include "platform/vehicle/VehicleAutopilot.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/WaterAutopilot.h"
#include "platform/vehicle/WaterVehicle.h"
#include "progress/Progress.h"
#include "vehicles/PlayerControl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {
using WallClock = std::chrono::steady_clock;

double secondsSince(WallClock::time_point t) {
    return std::chrono::duration<double>(WallClock::now() - t).count();
}

} // namespace

void startAsLevelPage(Engine& engine, int sceneIndex) {
    const int page = Progress::pageOfScene(sceneIndex);
    const int levelInt = Progress::levelOfScene(sceneIndex);
    StoredSettings& store = engine.store();
    Progress(store).selectPage(page);
    // The stage key holds the level's number less one: level 3 of a page stores 2.
    store.setInt(ProgressKeys::stageKey(page), levelInt - 1);
    store.setInt(ProgressKeys::car, 1);
}

namespace {

/** Why the run failed, from the countdown and the failure triggers' log lines. */
std::string gameOverReason(Engine& engine, const GamePlayControl& control) {
    // Asked first, so a spent countdown is given as the reason even if the log also holds a
    // trigger's lines.
    if (control.timedLevel && control.levelTime <= 0.0f) return "the countdown ran out";
    const auto& lines = engine.log.lines();
    // Walks from the newest line back, so the latest call counts. The index stops at 1 because the
    // line before it is read too: three lines are tried as 2, then 1, and a log of no or one line
    // skips the loop.
    for (std::size_t i = lines.size(); i-- > 1;)
        if (lines[i].text == "gameover called")
            return "a failure trigger fired on touching " + lines[i - 1].text;
    return "a failure trigger fired";
}

/** Drives the player's vehicle to one goal after another through the vehicle's own autopilot. */
class Pilot {
public:
    // A road controller wins over a water craft if the vehicle has both. Either may sit on a child
    // object, so the autopilots are later added to the object that holds it, not to `vehicle`
    // itself.
    Pilot(Engine& engine, SceneObject& vehicle) : engine_(engine), vehicle_(vehicle) {
        marker_ = Ref<SceneObject>(engine.activeScene().createObject("PlaytestGoal"));
        car_ = Ref<VehicleController>(vehicle.getInChildren<VehicleController>());
        if (!car_) craft_ = Ref<WaterVehicle>(vehicle.getInChildren<WaterVehicle>());
    }

    bool drivable() const { return car_ || craft_; }

    /** Heads for `goal`; a new goal (another object, or the same one moved) starts a new drive. */
    void follow(const DriveGoal& goal) {
        // The distance is taken from the point where this drive began, not from last frame's, so
        // slow drift adds up: a goal moving 0.2 a frame starts a new drive on the third call, at
        // 0.6.
        const bool same = goal.object == goalObject_ && glm::length(goal.point - goalPoint_) < 0.5f;
        // This runs every frame with a goal; without the early return each frame would replace the
        // autopilot with a new one. After stop() there is no autopilot, so even the same goal
        // starts a new drive.
        if (same && (roadPilot_ || waterPilot_)) return;
        // Must come before the goal is stored, because stop() clears goalObject_.
        stop();
        goalObject_ = goal.object;
        goalPoint_ = goal.point;
        sinceArrival_ = 0.0f;
        marker_->transform.setPosition(goal.point);
        // Stop well inside the goal so that the whole vehicle is in its volume.
        const float stopRadius = std::max(0.75f, goal.radius * 0.6f);
        if (car_) {
            auto& p = car_->object().add<VehicleAutopilot>();
            p.vehicle = car_;
            p.target = marker_;
            p.stopRadius = stopRadius;
            p.giveUpAfter = 90.0f;
            roadPilot_ = Ref<VehicleAutopilot>(p);
        } else if (craft_) {
            auto& p = craft_->object().add<WaterAutopilot>();
            p.vehicle = craft_;
            p.target = marker_;
            // Water craft get a wider minimum. A goal of radius 2 gives 1.2 from the 0.6 share,
            // which a road vehicle keeps and a craft raises to 1.5; a radius of 1 gives 0.75 and
            // 1.5.
            p.stopRadius = std::max(1.5f, stopRadius);
            p.giveUpAfter = 90.0f;
            waterPilot_ = Ref<WaterAutopilot>(p);
        }
    }

    void stop() {
        if (roadPilot_) engine_.destroy(*roadPilot_);
        if (waterPilot_) engine_.destroy(*waterPilot_);
        // With the references emptied, arrived() and gaveUp() answer false until follow() adds
        // another autopilot.
        roadPilot_ = {};
        waterPilot_ = {};
        goalObject_ = nullptr;
    }

    bool gaveUp() const {
        return (roadPilot_ && roadPilot_->gaveUp()) || (waterPilot_ && waterPilot_->gaveUp());
    }
    bool arrived() const {
        return (roadPilot_ && roadPilot_->arrived()) || (waterPilot_ && waterPilot_->arrived());
    }
    /** Game seconds spent at the current goal after arriving. */
    float waitedAtGoal(float dt) {
        // Each call adds one frame's time, so call it once per frame; a second call would make the
        // wait run at double speed.
        if (arrived()) sinceArrival_ += dt;
        return sinceArrival_;
    }

private:
    Engine& engine_;
    [[maybe_unused]] SceneObject& vehicle_;
    Ref<SceneObject> marker_;
    Ref<VehicleController> car_;
    Ref<WaterVehicle> craft_;
    Ref<VehicleAutopilot> roadPilot_;
    Ref<WaterAutopilot> waterPilot_;
    // Only compared by address, never read through.
    const SceneObject* goalObject_ = nullptr;
    glm::vec3 goalPoint_{0.0f};
    float sinceArrival_ = 0.0f;
};
} // namespace

PlaytestResult playtestLevel(const PlaytestOptions& options, int sceneIndex) {
    PlaytestResult r;
    r.sceneIndex = sceneIndex;
    std::unique_ptr<Engine> engine = options.makeEngine();
    engine->log.setConsole(false);
    startAsLevelPage(*engine, sceneIndex);
    SceneManager& scenes = engine->service<SceneManager>();
    if (!options.recordDir.empty()) engine->service<RunRecorder>().sceneLoading(std::to_string(sceneIndex));
    const auto loadStart = WallClock::now();
    std::string error;
    if (!scenes.load(sceneIndex, &error)) {
        // `loaded` stays false here, which makes describePlaytest print just the reason.
        r.failure = "did not load: " + error;
        return r;
    }
    r.loadSeconds = secondsSince(loadStart);
    r.loaded = true;
    r.sceneName = engine->activeScene().name();
    playLoadedLevel(*engine, options, r);
    if (!options.recordDir.empty()) {
        RunRecorder& recorder = engine->service<RunRecorder>();
        // Failed runs are recorded as well. The end lines stored here are what replayRecordedRun
        // compares with its own.
        const RunRecording recording = recorder.finish(describeRunEnd(*engine, recorder.framesRecorded()));
        const std::string path =
            (std::filesystem::path(options.recordDir) / (r.sceneName + ".replay")).string();
        if (writeFileWhole(path, recording.write(), r.recordError)) r.recording = path;
    }
    return r;
}

// The early returns set `failure` and leave timeUsed and playSeconds untouched, since both are
// filled in only after the loop.
void playLoadedLevel(Engine& engine, const PlaytestOptions& options, PlaytestResult& r) {
    const auto playStart = WallClock::now();
    const float dt = options.frameTime;
    // Counts every step, including the opening, the camera's settling and the second after a
    // clear, so `frames` covers more than timeUsed does.
    auto frame = [&] {
        engine.runFrame(dt);
        ++r.frames;
    };
    frame();
    GamePlayControl* control = engine.findFirst<GamePlayControl>();
    if (!control) {
        r.failure = "no GamePlayControl";
        return;
    }
    r.timed = control->timedLevel;
    // Copied now because the control's own value counts down; the limit and the share of time left
    // both need the starting value.
    r.levelTime = control->levelTime;
    bool& levelClear = GamePlayControl::levelClear(engine);
    bool& gameOver = GamePlayControl::gameOver(engine);
    bool& animPlaying = GamePlayControl::animPlaying(engine);

    // An opening plays first (it may hand the drivable vehicle over at its end); the countdown starts once
    // it has ended.
    for (float t = 0.0f; control->animatedMission && animPlaying && t < 60.0f; t += dt)
        frame();
    // Still playing after the loop means that its 60 s of game time ran out.
    if (control->animatedMission && animPlaying) {
        r.failure = "the opening never ended";
        return;
    }
    if (control->animatedMission) frame(); // a vehicle set-up that the opening shows places the vehicle now
    PlayerControl* setup = engine.findFirst<PlayerControl>();
    if (!setup || !setup->vehicle()) {
        r.failure = !setup ? "no active PlayerControl" : "no player vehicle placed";
        return;
    }

    auto capture = [&](const char* moment) {
        // After one failed picture no more are tried, but the level plays on.
        if (!options.capture || !r.captureError.empty()) return;
        const std::string name = fmt::format("{}-{}", engine.activeScene().name(), moment);
        std::string why;
        if (options.capture(engine, name, why))
            r.captures.push_back(name);
        else
            r.captureError = why;
    };
    // The follow camera settles behind the vehicle in its first half second.
    if (options.capture) {
        // The cast drops the fraction: a frame time of 0.03 s gives 16 frames, from 16.7. They run
        // before `played` starts counting.
        for (int i = 0; i < static_cast<int>(0.5f / dt); ++i)
            frame();
        capture("start");
    }

    Pilot pilot(engine, *setup->vehicle());
    if (!pilot.drivable()) {
        r.failure = "the player's vehicle has neither a vehicle controller nor a water vehicle";
        return;
    }
    // A timed level gets five seconds beyond its countdown, 65 s for 60, so that gameOver can end
    // the run before this limit does.
    const float limit = r.timed ? r.levelTime + 5.0f : options.untimedLimit;
    float played = 0.0f, withoutGoal = 0.0f;
    const SceneObject* lastGoal = nullptr;
    std::string lastGoalPath;
    while (played < limit) {
        if (levelClear || gameOver) break;
        DriveGoal goal;
        if (findDriveGoal(engine.activeScene(), goal)) {
            // Only an unbroken stretch without a goal counts towards noGoalLimit.
            withoutGoal = 0.0f;
            if (goal.object != lastGoal) {
                // A goal counts as reached when the scene offers a different object, not when the
                // vehicle arrives. The last goal has no successor and is added in
                // describePlaytest.
                if (lastGoal) ++r.goalsReached;
                lastGoal = goal.object;
                lastGoalPath = goal.object ? goal.object->path() : std::string("a point");
                r.goals.push_back(lastGoalPath);
            }
            pilot.follow(goal);
        } else {
            withoutGoal += dt;
            pilot.stop();
            if (withoutGoal > options.noGoalLimit) {
                r.failure = "the level offers no goal to drive to";
                break;
            }
        }
        frame();
        played += dt;
        if (options.trace && r.frames % 30 == 0) {
            const glm::vec3 at = setup->vehicle()->transform.position();
            const glm::vec3 ahead = setup->vehicle()->transform.forward();
            *options.trace << fmt::format(
                "  {:6.1f} s at ({:.1f}, {:.1f}, {:.1f}) heading ({:.2f}, {:.2f}), for {}\n", played, at.x,
                at.y, at.z, ahead.x, ahead.z, lastGoalPath);
        }
        if (pilot.gaveUp()) {
            const glm::vec3 at = setup->vehicle()->transform.position();
            r.failure = fmt::format("the autopilot gave up on {} at ({:.0f}, {:.0f}, {:.0f})", lastGoalPath,
                                    at.x, at.y, at.z);
            break;
        }
        // A goal reached that does not move on within its stay (and a black-out) is a dead end.
        if (pilot.waitedAtGoal(dt) > goal.stay + 8.0f && !levelClear && !gameOver) {
            // With a stay of 3 s this comes once the vehicle has waited more than 11 s after
            // arriving.
            r.failure = "reached " + lastGoalPath + " but the level did not move on";
            break;
        }
    }
    r.timeUsed = played;
    // With both flags up the run counts as lost.
    if (levelClear && !gameOver) {
        r.cleared = true;
        // The loop may have set a failure in the very frame that raised levelClear, such as the
        // autopilot giving up; the clear overrules it.
        r.failure.clear();
        // 45 s left of 60 gives 0.75; a countdown below zero counts as 0.
        if (r.timed && r.levelTime > 0.0f) r.timeLeftShare = std::max(0.0f, control->levelTime) / r.levelTime;
    } else if (gameOver) {
        r.failure = gameOverReason(engine, *control);
    } else if (r.failure.empty()) {
        // No flag and no reason so far means that the loop ran into its time limit.
        r.failure =
            fmt::format("not cleared within {:.0f} s of game time (heading for {})", limit, lastGoalPath);
    }
    if (r.cleared) capture("clear");
    // The level-clear routine pays and records progress a second later; let it run like a player would see.
    if (r.cleared)
        for (int i = 0; i < static_cast<int>(1.2f / dt); ++i)
            frame();
    // Read after the extra frames, since the record is made during them. Without a finished
    // record, stars and recordedTime keep their defaults.
    if (const LevelRecord* record = engine.findFirst<LevelRecord>(); record && record->recorded) {
        r.stars = record->stars;
        r.recordedTime = record->runTime;
    }
    r.playSeconds = secondsSince(playStart);
}

std::string describePlaytest(const PlaytestResult& r) {
    // A level that failed to load has no scene name yet, so its index stands in.
    const std::string name = r.sceneName.empty() ? fmt::format("scene {}", r.sceneIndex) : r.sceneName;
    if (!r.loaded) return fmt::format("{:<8} not cleared: {}", name, r.failure);
    std::string line =
        fmt::format("{:<8} {:<11} {:6.1f} s", name, r.cleared ? "cleared" : "not cleared", r.timeUsed);
    if (r.timed)
        line += r.cleared ? fmt::format("  {:3.0f}% of {:.0f} s left", 100.0f * r.timeLeftShare, r.levelTime)
                          : fmt::format("  of {:.0f} s", r.levelTime);
    else
        line += "  untimed";
    // Adds the goal that cleared the level: goals A, B and C leave goalsReached at 2, and a
    // cleared run prints 3.
    line += fmt::format("  {} goals", r.goalsReached + (r.cleared ? 1 : 0));
    if (r.cleared) line += fmt::format("  {} star{}", r.stars, r.stars == 1 ? "" : "s");
    if (!r.cleared) line += ": " + r.failure;
    return line;
}
