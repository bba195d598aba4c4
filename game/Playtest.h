// Playtest: plays levels headless with an autopilot and says which ones can be won.
//
// Each level starts as its level page starts it: the page's stage key opens the level, "level_selected"
// names the page and "Car" picks the first vehicle of the level's list. Then an autopilot drives the
// player's vehicle (VehicleAutopilot for a road vehicle, WaterAutopilot for a water craft) from goal to
// goal, asking the level's mission behaviours for the current one through DriveGoalSource. A level is
// cleared when the gameplay flag `levelClear` rises; it fails when `gameOver` rises (the countdown or a
// failure trigger), when the autopilot gives up, when the level offers no goal for a while, or when an
// untimed level takes longer than `untimedLimit` seconds of game time.
//
//     PlaytestOptions options;
//     options.makeEngine = [] { return makeGameEngine(GameEngineOptions{}); };   // game/GameEngine.h
//     for (int level : {1, 2, 3}) std::cout << describePlaytest(playtestLevel(options, level)) << '\n';
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class Engine;

struct PlaytestOptions {
    /** A fresh engine for each level (every type registered, its content and an empty store). */
    std::function<std::unique_ptr<Engine>()> makeEngine;
    float frameTime = 1.0f / 60.0f;
    /** Game seconds an untimed level may take. */
    float untimedLimit = 180.0f;
    /** Game seconds without any goal after which a level counts as stuck. */
    float noGoalLimit = 10.0f;
    /**
     * When set, called at each level's start (its vehicle placed, the camera behind it) and at its clear
     * (the level-clear flag up, the vehicle at its last goal) with the name of the picture to take,
     * "LevelN-start" or "LevelN-clear"; it may run a frame to draw it. False with the reason in `error`.
     */
    std::function<bool(Engine& engine, const std::string& name, std::string& error)> capture;
    /** When set, each level's run is recorded as its inputs into this folder, as "LevelN.replay". */
    std::string recordDir;
    /** When set, the vehicle's place twice a second and the goal it heads for. */
    std::ostream* trace = nullptr;
};

struct PlaytestResult {
    int sceneIndex = 0;
    std::string sceneName;
    bool loaded = false;
    bool cleared = false;
    bool timed = false;
    /** The level's countdown at its start (its `levelTime`). */
    float levelTime = 0.0f;
    /** Game seconds from the start of play (after any opening) to the clear or the failure. */
    float timeUsed = 0.0f;
    /** Share of the countdown left at the clear, 0 ... 1 (timed levels only). */
    float timeLeftShare = 0.0f;
    /** Stars the level's LevelRecord gave the clear (0 when not cleared or the level keeps none), and the
     * game seconds it counted. */
    int stars = 0;
    float recordedTime = 0.0f;
    /** Goals reached on the way. */
    int goalsReached = 0;
    /** The goals headed for, in order (paths of their objects). */
    std::vector<std::string> goals;
    /** Why the level was not cleared; empty when it was. */
    std::string failure;
    /** Pictures taken through PlaytestOptions::capture, and why one could not be. */
    std::vector<std::string> captures;
    std::string captureError;
    /** The recording written (PlaytestOptions::recordDir), and why it could not be. */
    std::string recording;
    std::string recordError;
    /** Wall-clock seconds the level took to load and to play. */
    double loadSeconds = 0.0;
    double playSeconds = 0.0;
    /** Frames played. */
    long frames = 0;
};

/** Plays one level in a fresh engine and returns what happened. */
PlaytestResult playtestLevel(const PlaytestOptions& options, int sceneIndex);

/** Writes what a level page writes when its button starts scene `sceneIndex`: the page, its stage, "Car". */
void startAsLevelPage(Engine& engine, int sceneIndex);

/** Plays the level running in `engine` (loaded, not yet stepped), filling in the play part of `r`. */
void playLoadedLevel(Engine& engine, const PlaytestOptions& options, PlaytestResult& r);

/** The one line that `shoreline playtest` prints for a level. */
std::string describePlaytest(const PlaytestResult& r);
