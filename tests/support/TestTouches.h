// TestTouches: a test's fingers on the screen, fed to the Input service as the window feeds a phone's
// touches (platform/window/SdlEvents). The Ui turns them into pointer events in the next frame's input step,
// each finger its own pointer in the order they touch, as in the game.
//
//     TestTouches fingers(engine);
//     fingers.down({640, 360});
//     engine.runFrame(1.0f / 60);
//     fingers.up({640, 360});
//     engine.runFrame(1.0f / 60);        // a tap: the button under (640, 360) is clicked
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

class TestTouches {
public:
    explicit TestTouches(Engine& engine) : input_(engine.service<Input>()) {}

    void down(glm::vec2 at, int finger = 0) { input_.beginTouch(finger, at); }
    void move(glm::vec2 at, int finger = 0) { input_.moveTouch(finger, at); }
    void up(glm::vec2 at, int finger = 0) { input_.endTouch(finger, at); }

private:
    Input& input_;
};
