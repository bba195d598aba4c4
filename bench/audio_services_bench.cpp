// What the audio service costs a frame: sources whose pitch changes every frame (the motor sound of a
// vehicle does that), with the silent backend that tests and the runner use.
#include "BenchMain.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <benchmark/benchmark.h>

namespace {
// Measures two audio paths: whole frames in which looping sources get a new pitch from this
// behaviour, and one-shots played without running frames. The pitch is a sawtooth, 0.5 plus half
// the fraction of the elapsed seconds, so t = 1.25 gives 0.625 and it drops back to 0.5 at each
// whole second. The object needs its AudioSource by the time onStart looks it up.
struct RevvingMotor : Behaviour {
    AudioSource* motor = nullptr;
    float t = 0.0f;
    void onStart() override { motor = object().get<AudioSource>(); }
    void onFrame() override {
        t += time().deltaTime();
        motor->pitch = 0.5f + 0.5f * (t - static_cast<float>(static_cast<int>(t)));
    }
};
} // namespace

static void BM_FrameWithRevvingSources(benchmark::State& state) {
    TestEngine engine;
    AudioClipHandle hum = engine.service<Audio>().clip("enginehum");
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = engine.createObject("Vehicle");
        AudioSource& s = o.add<AudioSource>();
        s.clip = hum;
        // Looping keeps the source playing however many frames the run takes, which the count
        // after the loop relies on.
        s.loop = true;
        s.play();
        o.add<RevvingMotor>();
    }
    for (auto _ : state)
        engine.runFrame(1.0f / 60);
    // Counts one item per source per frame, so 100 frames of 20 sources are 2000 items and rates
    // compare across source counts.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::vector<AudioSource*> sources;
    engine.findAll(sources);
    int playing = 0;
    for (AudioSource* s : sources)
        playing += s->isPlaying() ? 1 : 0;
    expectWork(state, playing == state.range(0), "not every motor sound is playing");
}

static void BM_OneShotRecorded(benchmark::State& state) {
    TestEngine engine;
    Audio& audio = engine.service<Audio>();
    AudioClipHandle chime = audio.clip("checkpointclip");
    AudioSource& s = engine.createObject("Sequence").add<AudioSource>();
    for (auto _ : state) {
        s.playOneShot(chime);
        // Keeps the recorder's list from growing with the iteration count; the occasional clear is
        // part of the timed work.
        if (audio.recorder()->plays().size() > 10000) audio.recorder()->clearPlays();
    }
    expectWork(state, !audio.recorder()->plays().empty(), "no one-shot was recorded");
}

static void registerBenchmarks(const BenchRun& run) {
    run.add("BM_FrameWithRevvingSources", BM_FrameWithRevvingSources)->Arg(1)->Arg(20)->Arg(200);
    run.add("BM_OneShotRecorded", BM_OneShotRecorded);
}

int main(int argc, char** argv) {
    return benchMain(argc, argv, registerBenchmarks);
}
