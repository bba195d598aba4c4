// A screen-overlay canvas on the default 1280 x 720 screen, and helpers that build widgets and play a
// player's taps and drags through the widget layer, one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestTouches.h"

struct UiFixture : ::testing::Test {
    TestEngine engine;
    Ui& ui = engine.service<Ui>();
    TestTouches fingers{engine};
    SceneObject& canvas = makeCanvas();

    SceneObject& makeCanvas() {
        SceneObject& o = engine.createObject("Canvas");
        o.add<Canvas>();
        return o;
    }

    /** A rectangle under `parent` (the canvas when null), centred on its anchor point unless told. */
    RectTransform& widget(const std::string& name, SceneObject* parent, glm::vec2 position, glm::vec2 size,
                          glm::vec2 anchor = {0.5f, 0.5f}, glm::vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = engine.createObject(name, parent ? parent : &canvas);
        RectTransform& r = o.add<RectTransform>();
        r.anchorMin = r.anchorMax = anchor;
        r.pivot = pivot;
        r.sizeDelta = size;
        r.setAnchoredPosition(position);
        r.layout();
        return r;
    }

    /** A tappable button: an image with a Button, placed by its lower-left corner on the screen. */
    Button& button(const std::string& name, glm::vec2 lowerLeft, glm::vec2 size,
                   SceneObject* parent = nullptr) {
        RectTransform& r = widget(name, parent, lowerLeft, size, {0, 0}, {0, 0});
        r.object().add<Image>();
        return r.object().add<Button>();
    }

    void frame() { engine.runFrame(1.0f / 60.0f); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void tap(glm::vec2 at) {
        fingers.down(at);
        frame();
        fingers.up(at);
        frame();
    }
    /** Down at `from`, `steps` moves over as many frames to `to`, up at `to`. */
    void drag(glm::vec2 from, glm::vec2 to, int steps) {
        fingers.down(from);
        frame();
        for (int i = 1; i <= steps; ++i) {
            fingers.move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
        fingers.up(to);
        frame();
    }
};

inline glm::vec2 xy(const glm::vec3& v) {
    return {v.x, v.y};
}

#define EXPECT_VEC2_NEAR(actual, expected, tolerance)                                                        \
    do {                                                                                                     \
        const glm::vec2 a_ = (actual), e_ = (expected);                                                      \
        EXPECT_NEAR(a_.x, e_.x, tolerance) << "x of " #actual;                                               \
        EXPECT_NEAR(a_.y, e_.y, tolerance) << "y of " #actual;                                               \
    } while (0)
