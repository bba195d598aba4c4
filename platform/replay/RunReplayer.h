// RunReplayer: plays a RunRecording again in a fresh engine, headless, and hashes its trace.
//
// It sets the recorded seed, writes the recorded stored settings, loads the recorded scene and runs the
// recorded frames, handing back each frame's input events, the scene loads asked for from outside, every
// vehicle controller's drive input (through DriveTap) and every water craft's controls at the moment they
// were recorded (the frame's input step). No autopilot and no script runs: what moves, moves from the
// recording alone.
//
//     RunReplayer& replayer = engine.service<RunReplayer>();
//     std::string error;
//     if (!replayer.play(recording, error)) fail(error);
//     bool same = replayer.trace().hex() == recording.hash;
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/EngineService.h"
#include "platform/replay/RunRecording.h"
#include "platform/replay/TraceHash.h"

class RunReplayer : public EngineService {
public:
    explicit RunReplayer(Engine& engine);
    ~RunReplayer() override;
    int order() const override { return ServiceOrder::physics + 1; }

    /** Plays `recording` to its end; false (with the reason) when a scene does not load. */
    bool play(const RunRecording& recording, std::string& error);
    const TraceHash& trace() const { return trace_; }
    /** Recorded drive inputs or craft controls left over (the replay took fewer than the recording had). */
    std::size_t unusedInputs() const;
    /** Physics steps that wanted a recorded input when none was left. */
    std::size_t missingInputs() const { return missing_; }

    void input() override;
    void endOfFrame() override;

private:
    bool load(const std::string& scene, std::string& error);

    const RunRecording* recording_ = nullptr;
    std::size_t car_ = 0;
    std::size_t craft_ = 0;
    std::size_t missing_ = 0;
    bool playing_ = false;
    TraceHash trace_;
};
