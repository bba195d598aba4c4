/*
 * Runs short scenario texts against the audio commands and checks both the exit code and the error
 * text. Each case builds its own engine, plays one clip twice and sets the listener volume, so no
 * play count carries over to the next. The script then inspects that state.
 */
#include "platform/scenario/AudioCommands.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/scenario/ScenarioRunner.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(AudioCommandsTest, VolumeAndPlaysAreExpectedFromScripts) {
    const struct {
        const char* script;
        int code;
        const char* message;
    } cases[] = {
        {"expect volume 0.5\nexpect played buy\nexpect played buy 2\nexpect played click 0\n",
         ScenarioRunner::passed, ""},
        {"expect volume 1\n", ScenarioRunner::failed, "expected listener volume 1, got 0.5"},
        {"expect played click\n", ScenarioRunner::failed, "expected click to have played, got no play of it"},
        {"expect played buy 1\n", ScenarioRunner::failed, "expected buy played 1 times, got 2"},
        {"expect played\n", ScenarioRunner::broken, "expect played CLIP [COUNT]"},
    };
    for (const auto& c : cases) {
        TestEngine engine;
        ScenarioRunner runner(engine);
        registerAudioCommands(runner);
        Audio& audio = engine.service<Audio>();
        AudioSource& hub = engine.createObject("Hub").add<AudioSource>();
        hub.playOneShot(audio.clip("buy"));
        // Set between the two plays: both still count, and the scripts see 0.5 as the current
        // volume.
        audio.setListenerVolume(0.5f);
        hub.playOneShot(audio.clip("buy"));
        std::ostringstream err;
        EXPECT_EQ(runner.runText(c.script, "audio.scn", err), c.code) << c.script << err.str();
        // An empty message is found at position 0, so the passing case is decided by the code
        // alone.
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}
