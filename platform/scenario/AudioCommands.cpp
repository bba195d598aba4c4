/*
 * Checks the listener volume and the recorded clip plays of the Audio service against scenario
 * expectations, raising ScenarioFailure when they differ.
 */
#include "platform/scenario/AudioCommands.h"

#include "platform/audio/Audio.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"

#include <cmath>
#include <fmt/format.h>

using Args = ScenarioRunner::Args;

static void expectVolume(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 1);
    const float wanted = ScenarioRunner::parseFloat(a[0]);
    const float actual = r.engine().service<Audio>().listenerVolume();
    // A small tolerance absorbs float rounding: for a wanted 0.5, an actual 0.50005 passes and
    // 0.501 fails.
    if (std::fabs(actual - wanted) > 1e-4f)
        throw ScenarioFailure(fmt::format("expected listener volume {}, got {}", wanted, actual));
}

static void expectPlayed(ScenarioRunner& r, const Args& a) {
    r.requireArgs(a, 1, 2);
    SilentAudioBackend* recorder = r.engine().service<Audio>().recorder();
    // Without a recorder there is no count to judge, so this is an error and not a failed
    // expectation.
    if (!recorder) throw ScenarioError("sound goes to the speakers in this run; plays are not recorded");
    const int count = recorder->countPlays(a[0]);
    // Without COUNT one play or more is enough; with it the number must match exactly, so a COUNT
    // of 0 states that the clip never played.
    if (a.size() == 1) {
        if (count == 0)
            throw ScenarioFailure(fmt::format("expected {} to have played, got no play of it", a[0]));
        return;
    }
    const int wanted = ScenarioRunner::parseInt(a[1]);
    if (count != wanted)
        throw ScenarioFailure(fmt::format("expected {} played {} times, got {}", a[0], wanted, count));
}

void registerAudioCommands(ScenarioRunner& runner) {
    runner.addExpectation("volume", "expect volume V", expectVolume);
    runner.addExpectation("played", "expect played CLIP [COUNT]", expectPlayed);
}
