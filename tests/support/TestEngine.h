// TestEngine: the one fixture that makes and steps an engine in tests.
//
// The game's engine as every entry point makes it (game/GameEngine.h: every engine and game type, the
// store's durable keys, the scripted ad services), on the source tree's content folder unless the test
// names another, an in-memory store and the fixed seed; plus frame stepping with a fixed frame time.
//
//     TestEngine engine;                              // or TestEngine engine(options)
//     engine.createObject("Player").add<MyBehaviour>();
//     engine.runFrames(60);                           // one second at 1/60 s
//     engine.runSeconds(2.5f);
#pragma once

#include "game/GameEngine.h"

#include <cmath>

inline GameEngineOptions testEngineOptions(GameEngineOptions options = {}) {
    if (options.contentDir.empty()) options.contentDir = SHORELINE_TEST_CONTENT_DIR;
    return options;
}

class TestEngine : public GameEngine {
public:
    static constexpr float frameTime = 1.0f / 60.0f;

    explicit TestEngine(GameEngineOptions options = {}) : GameEngine(testEngineOptions(std::move(options))) {}

    /** Runs `n` frames of `seconds` each. */
    void runFrames(int n, float seconds = frameTime) {
        for (int i = 0; i < n; ++i)
            runFrame(seconds);
    }
    /** Runs frames of `step` until `seconds` have passed (rounded to whole frames). */
    void runSeconds(float seconds, float step = frameTime) {
        runFrames(static_cast<int>(std::lround(seconds / step)), step);
    }
};
