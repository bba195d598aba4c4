// RunRecorder: records a run as its inputs (RunRecording) while it plays.
//
// The recording begins just before the first scene load it hears of (`sceneLoading`, which the scenario
// runner's `load` and the level playtest call): it keeps the seed and the stored settings at that moment,
// then every frame's length and input events, every vehicle controller's drive input at every physics step
// (through DriveTap) and the controls held on every water craft once a frame (the craft read them in their
// frame update; the input step comes just before), and adds each frame to a TraceHash. Later loads asked for
// from outside the game are kept too; loads that the game itself starts (a button, a delayed call) follow
// from the inputs and are not. Changes made to a running game by hand (a script's `set`, `call` or `flag`)
// are not inputs, and a replay of such a run does not match.
//
//     RunRecorder& recorder = engine.service<RunRecorder>();
//     recorder.sceneLoading("7");
//     scenes.load(7);
//     ... frames ...
//     RunRecording rec = recorder.finish({"cleared"});
//     writeFile(path, rec.write());
#pragma once

#include <string>

#include "platform/core/EngineService.h"
#include "platform/replay/RunRecording.h"
#include "platform/replay/TraceHash.h"

class WaterVehicle;

class RunRecorder : public EngineService {
public:
    explicit RunRecorder(Engine& engine);
    ~RunRecorder() override;
    /** After the physics steps and the input service, before the widgets: where a frame's craft controls
     * stand just before the craft read them in their frame update. */
    int order() const override { return ServiceOrder::physics + 1; }

    /** A scene load from outside the game is about to happen: the first begins the recording. */
    void sceneLoading(const std::string& scene);
    bool recording() const { return begun_; }
    /** The recording being made: the app notes how the run was set up (RunRecording's setup fields). */
    RunRecording& run() { return recording_; }
    /** Frames recorded so far. */
    long framesRecorded() const { return static_cast<long>(recording_.frames.size()); }
    const TraceHash& trace() const { return trace_; }

    void input() override;
    void endOfFrame() override;

    /** Stops recording and returns the run, with the hash of its trace and `end` as its end state. */
    RunRecording finish(std::vector<std::string> end);

private:
    bool begun_ = false;
    bool finished_ = false;
    RunRecording recording_;
    TraceHash trace_;
    std::vector<WaterVehicle*> craft_; // this frame's water craft, kept so that a frame allocates nothing
};
