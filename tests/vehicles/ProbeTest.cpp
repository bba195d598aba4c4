/*
 * Rides the craft of one scene forward for ten seconds and prints its state and the engine's log
 * for reading; only the scene load is asserted.
 */
#include "platform/scene/SceneManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/SilentAudioBackend.h"
#include "tests/support/TestEngine.h"
#include "vehicles/JetSki.h"
#include <gtest/gtest.h>
#include <cstdio>

TEST(Probe, JetSkiRide) {
    TestEngine engine;
    ASSERT_TRUE(engine.service<SceneManager>().load("WaterRide"));
    engine.runFrames(1);
    auto* p = engine.findObject("Player");
    auto* j = p->get<JetSki>();
    j->Move(true);
    for (int i = 0; i < 60 * 10; ++i) {
        engine.runFrame(1.0f / 60);
        // Every tenth of the 600 frames is printed, six lines a second. Frame i has already run by
        // then, hence i + 1 in the time: the first line reads 0.02.
        if (i % 10 == 0) {
            auto pos = p->transform.position();
            std::printf("t=%.2f pos=(%.2f %.2f %.2f) speed=%.3f jump=%d lerp=%d minY=%.2f angle=%.2f jumps=%d hits=%d stop=%d\n", (i + 1) / 60.0,
                        pos.x, pos.y, pos.z, j->currentSpeed, j->jump, j->lerp, j->currentMinY, j->currentSpeedAngle,
                        engine.service<Audio>().recorder()->countPlays("jump"), engine.service<Audio>().recorder()->countPlays("landing"), j->stop);
        }
    }
    for (auto& l : engine.log.lines()) std::printf("log: %s\n", l.text.c_str());
}
