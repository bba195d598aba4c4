/*
 * Drives the OpenAL backend directly, without an engine, by playing, stopping and releasing voices
 * under one source id. A single request is changed step by step and reused, so the order of the
 * steps matters. The test is skipped where no device opens.
 */
#include "platform/openal/OpenAlAudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Runs on OpenAL Soft's null device (ALSOFT_DRIVERS=null), which mixes into nothing.
TEST(OpenAlAudioBackendTest, PlaysStopsAndReleasesVoices) {
    // Must come before open(). The final 0 keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    std::string why;
    auto backend = OpenAlAudioBackend::open(&why);
    if (!backend) GTEST_SKIP() << "no OpenAL device: " << why;

    auto clip = std::make_shared<AudioClip>("tone", 22050, 1, std::vector<std::int16_t>(22050, 1000));
    AudioPlayRequest request;
    request.source = 7;
    request.clip = clip;
    // Looping keeps the 1 s tone from ending by itself before the checks.
    request.params.loop = true;
    request.params.pitch = 0.0f; // OpenAL refuses 0; the backend keeps it positive
    backend->setListenerVolume(0.5f);
    backend->play(request);
    EXPECT_TRUE(backend->isPlaying(7));

    request.oneShot = true;
    backend->play(request);
    EXPECT_EQ(backend->oneShotCount(), 1u);
    backend->stop(7);
    EXPECT_FALSE(backend->isPlaying(7));
    EXPECT_EQ(backend->oneShotCount(), 0u) << "stopping a source ends its one-shots";

    request.oneShot = false;
    backend->play(request);
    backend->release(7);
    EXPECT_FALSE(backend->isPlaying(7));

    auto surround = std::make_shared<AudioClip>("six", 22050, 6, std::vector<std::int16_t>(600));
    request.clip = surround;
    backend->play(request); // a format OpenAL can't take is skipped
    EXPECT_FALSE(backend->isPlaying(7));
}
