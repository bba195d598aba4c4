// RunRecording: a run of the game kept as its inputs, so that it can be played again exactly.
//
// A run is deterministic for a given seed, frame time and input stream; a recording holds just those: the
// seed, the stored settings and the scene at the moment the recording began, the frame times, the input
// events of each frame (keys, pointer, touches, tilt), the drive input of every vehicle controller at every
// physics step and the controls held on every water craft at every frame. It also holds what the recorded run
// ended with (a hash of its trace and a few lines of its end state), which a replay must reproduce.
//
// The file is JSON: {"format": "shoreline-replay", "version": 1, "seed": ..., "scene": ..., "store": {...},
// "frames": [...], "input": [...], "loads": [...], "car": [...], "craft": [...], "hash": "...", "end":
// [...]}. A file of another version is refused by `read` with a message that says both versions.
//
//     RunRecording rec;
//     std::string error;
//     if (!RunRecording::read(text, rec, error)) fail(error);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/Input.h"
#include "platform/vehicle/VehicleInput.h"

struct RunRecording {
    /** The version this game writes and replays; raised whenever a change makes older replays differ. */
    static constexpr int currentVersion = 1;

    struct FrameEvent {
        std::int64_t frame = 0; // frames since the recording began, 0-based
        Input::Event event;
    };
    struct SceneLoad {
        std::int64_t frame = 0; // loaded before this frame ran
        std::string scene;      // a build index or a scene name
    };
    struct CraftControls {
        float stick = 0.0f;
        int throttle = 0;
    };

    int version = currentVersion;
    std::uint32_t seed = 1;
    /** The scene loaded when the recording began: a build index or a scene name, as it was asked for. */
    std::string scene;
    /** The stored settings just before that scene loaded. */
    std::vector<std::pair<std::string, std::int32_t>> store;
    /** The unscaled length of each frame, in seconds. */
    std::vector<float> frames;
    std::vector<FrameEvent> input;
    /** Scene loads asked for from outside the game (a script) after the first. */
    std::vector<SceneLoad> loads;
    /** Every vehicle controller's input at every physics step, in the order the controllers applied it. */
    std::vector<VehicleInput> car;
    /** Every water craft's controls at every frame's input step, in scene order. */
    std::vector<CraftControls> craft;
    /** FNV-1a of the trace (TraceHash), as 16 hex digits. */
    std::string hash;
    /** What the run ended with, one line each (the game's own description). */
    std::vector<std::string> end;

    std::string write() const;
    /** Parses and checks `text`; false with the reason in `error` (and `out` untouched). */
    static bool read(const std::string& text, RunRecording& out, std::string& error);
};
