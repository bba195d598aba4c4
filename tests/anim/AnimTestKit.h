// What the animation tests share: a headless engine stepping frames of 1/64 s (so that times add up
// exactly), a component with animatable fields and operations for events, a state behaviour that writes
// what it hears to the log, and a way to give an animator its fields as a scene file would.
#pragma once

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Registered as "Gauge": fields that the short property names and "Gauge.field" bind to, and operations
// that animation events call.
struct AnimTestGauge : Behaviour {
    glm::vec2 anchoredPosition{0.0f};
    glm::vec4 color{1.0f};
    float alpha = 1.0f;
    float level = 0.0f;
    double precise = 0.0; // a double field: not animatable
    std::vector<std::string> calls;

    void Ping() { calls.push_back("Ping"); }
    void Count(int n) { calls.push_back("Count " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void HideSelf() {
        calls.push_back("HideSelf");
        object().setActive(false);
    }
    void describe(Describer& d) override {
        d.field("anchoredPosition", anchoredPosition);
        d.field("color", color);
        d.field("alpha", alpha);
        d.field("level", level);
        d.field("precise", precise);
        d.operation("Ping", &AnimTestGauge::Ping);
        d.operation("Count", &AnimTestGauge::Count);
        d.operation("Scale", &AnimTestGauge::Scale);
        d.operation("Say", &AnimTestGauge::Say);
        d.operation("HideSelf", &AnimTestGauge::HideSelf);
    }
};

// Registered as "Journal": logs "LABEL enter STATE N" (N: enters heard by this instance), "LABEL update
// STATE" (when `updates`) and "LABEL exit STATE".
struct AnimTestJournal : StateBehaviour {
    std::string label;
    bool updates = false;
    int enters = 0;
    void describe(Describer& d) override {
        d.field("label", label);
        d.field("updates", updates);
    }
    void onStateEnter(Animator& a, const AnimatorStateInfo& s) override;
    void onStateUpdate(Animator& a, const AnimatorStateInfo& s) override;
    void onStateExit(Animator& a, const AnimatorStateInfo& s) override;
};

struct AnimTest : ::testing::Test {
    static constexpr float frame = 1.0f / 64.0f;
    TestEngine engine;

    AnimTest();
    /** Adds an Animator to `o` with `fields` (as a component's "fields" in a scene file) and brings it to
     * life. */
    Animator& animate(SceneObject& o, const std::string& fields);
    /** Reads `fields` into a fresh animator; the FieldError message, or "" when they are accepted. */
    std::string problemOf(const std::string& fields);
    void frames(int n, float seconds = frame);
    /** Log lines from the Journal state behaviours, in order, since the last call. */
    std::vector<std::string> journal();
    std::vector<std::string> warnings() const;

private:
    std::size_t journalSeen_ = 0;
};
