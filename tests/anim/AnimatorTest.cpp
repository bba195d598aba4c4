#include "tests/anim/AnimTestKit.h"

namespace {
// A panel that shows while "On" is true: 8 frames to blend in, out at once.
const char* panelFields = R"({"controller": {
    "parameters": [{"name": "On", "type": "bool"}],
    "layers": [{"name": "Base", "default": "Hidden",
      "states": [{"name": "Hidden", "tag": "Off"},
                 {"name": "Shown", "tag": "Visible", "behaviours": [{"type": "Journal", "fields": {"label": "panel"}}]}],
      "transitions": [
        {"from": "Hidden", "to": "Shown", "duration": 0.125, "conditions": [{"parameter": "On", "is": true}]},
        {"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "On", "is": false}]}]}]}})";

using AnimatorTest = AnimTest;
} // namespace

TEST_F(AnimatorTest, BoolParameterTransitionKeepsSourceStateUntilItsDurationEnds) {
    Animator& a = animate(engine.createObject("Pause"), panelFields);
    EXPECT_EQ(a.currentStateName(), "Hidden"); // the default state, before any advance
    frames(3);
    EXPECT_EQ(a.currentStateName(), "Hidden");
    EXPECT_EQ(a.currentStateTag(), "Off");
    EXPECT_FALSE(a.isInTransition());

    a.setBool("On", true);
    EXPECT_TRUE(a.getBool("On"));
    frames(7);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Hidden");
    EXPECT_EQ(a.nextStateName(), "Shown");
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"panel enter Shown 1"})); // entered as the transition starts
    frames(1);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.currentStateName(), "Shown");
    EXPECT_EQ(a.currentStateTag(), "Visible");
    EXPECT_EQ(a.nextStateName(), "");

    a.setBool("On", false);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Hidden"); // no duration: at once
    EXPECT_EQ(journal(), (std::vector<std::string>{"panel exit Shown"}));
}

// A Menu1-style panel: "isOpen" opens it over 8 frames; the "Open" clip fires "Ping" 4 frames in.
TEST_F(AnimatorTest, UnscaledAnimatorsMoveWhileTheGameIsFrozenAndScaledOnesWait) {
    struct Case {
        const char* mode;
        float timeScale;
        bool opens;
        std::size_t pings;
    };
    const Case cases[] = {
        {"normal", 1.0f, true, 1},   {"normal", 1e-7f, false, 0}, {"unscaled", 1e-7f, true, 1},
        {"unscaled", 0.0f, true, 1}, {"normal", 0.5f, false, 1}, // half the time: halfway into the
                                                                 // transition, the event passed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " at time scale " + std::to_string(c.timeScale));
        engine.clock.setTimeScale(1.0f);
        SceneObject& o = engine.createObject("Loading");
        AnimTestGauge& gauge = o.add<AnimTestGauge>();
        Animator& a = animate(o, std::string(R"({"updateMode": ")") + c.mode + R"(", "controller": {
            "parameters": [{"name": "isOpen", "type": "bool"}],
            "layers": [{"states": [
                {"name": "Closed"},
                {"name": "Open", "clip": {"length": 0.5, "events": [{"time": 0.0625, "operation": "Ping"}]}}],
              "transitions": [
                {"from": "Closed", "to": "Open", "duration": 0.125, "conditions": [{"parameter": "isOpen", "is": true}]}]}]}})");
        engine.clock.setTimeScale(c.timeScale);
        a.setBool("isOpen", true);
        frames(8);
        EXPECT_EQ(a.currentStateName() == "Open", c.opens);
        EXPECT_EQ(a.isInTransition(), !c.opens);
        EXPECT_EQ(gauge.calls.size(), c.pings);
        engine.destroy(o);
    }
}

TEST_F(AnimatorTest, FloatConditionsTriggersExitTimesAndTransitionsFromAnyState) {
    Animator& a = animate(engine.createObject("Diver"), R"({"controller": {
        "parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "Jump", "type": "trigger"}],
        "layers": [{"default": "Idle", "states": [
            {"name": "Idle"}, {"name": "Run"}, {"name": "Jump", "clip": {"length": 0.25}}],
          "transitions": [
            {"from": "*", "to": "Jump", "conditions": [{"parameter": "Jump"}]},
            {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "greater": 0.5}]},
            {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "less": 0.1}]},
            {"from": "Jump", "to": "Idle", "exitTime": 1}]}]}})");
    a.setFloat("Speed", 0.5f);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Idle"); // greater, not equal
    a.setFloat("Speed", 0.6f);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Run");
    a.setFloat("Speed", 0.1f);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Run");

    a.setTrigger("Jump");
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
    a.setTrigger(
        "Jump"); // set again while in Jump: an any-state transition doesn't go into the current state
    frames(15);  // 0.25 s into Jump: the clip has reached its end
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 1.0f);
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Idle"); // exit time reached
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Jump"); // the trigger was still set; taking the transition uses it up
    frames(16);
    EXPECT_EQ(a.currentStateName(), "Idle");
    frames(5);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, StateBehavioursHearEnterAndExitInTransitionOrderEachWithItsOwnInstance) {
    const char* fields = R"({"controller": {
        "parameters": [{"name": "On", "type": "bool"}],
        "layers": [{"states": [
            {"name": "A", "behaviours": [{"type": "Journal", "fields": {"label": "a"}}]},
            {"name": "B", "behaviours": [{"type": "Journal", "fields": {"label": "b", "updates": true}}]}],
          "transitions": [
            {"from": "A", "to": "B", "duration": 0.03125, "conditions": [{"parameter": "On", "is": true}]},
            {"from": "B", "to": "A", "conditions": [{"parameter": "On", "is": false}]}]}]}})";
    Animator& first = animate(engine.createObject("First"), fields);
    Animator& second = animate(engine.createObject("Second"), fields);
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a enter A 1", "a enter A 1"})); // each its default state
    first.setBool("On", true);
    frames(3);
    // The target is entered as the transition starts, the source left as it ends (2 frames later).
    EXPECT_EQ(journal(), (std::vector<std::string>{"b enter B 1", "b update B", "a exit A", "b update B",
                                                   "b update B"}));
    first.setBool("On", false);
    second.setBool("On", true);
    frames(1);
    // A transition without duration enters its target and leaves its source in the same advance; the
    // second animator's "b" hears its first enter: it is not the first animator's instance.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a enter A 2", "b exit B", "b enter B 1", "b update B"}));

    // A copy starts over in the default state, with instances of its own.
    engine.destroy(second.object());
    SceneObject& copy = engine.instantiate(first.object());
    Animator& c = *copy.get<Animator>();
    frames(1);
    EXPECT_EQ(c.currentStateName(), "A");
    EXPECT_EQ(journal(), (std::vector<std::string>{"a enter A 1"}));
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersAreWarnedOnceAndIgnored) {
    Animator& a = animate(engine.createObject("Pause"), panelFields);
    a.setBool("on", true);
    a.setBool("on", true);
    EXPECT_FALSE(a.getBool("on"));
    a.setFloat("On", 2.0f);
    EXPECT_TRUE(a.hasParameter("On"));
    EXPECT_FALSE(a.hasParameter("on"));
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"animator on /Pause: no parameter 'on'",
                                        "animator on /Pause: parameter 'On' is a bool, not a float"}));
    frames(2);
    EXPECT_EQ(a.currentStateName(), "Hidden");

    // No controller at all: nothing plays, states read empty.
    Animator& bare = engine.createObject("Bare").add<Animator>();
    frames(1);
    EXPECT_EQ(bare.currentStateName(), "");
    EXPECT_EQ(bare.layerCount(), 0);
}

TEST_F(AnimatorTest, InactiveAnimatorPausesWhereItIsAndGoesOnWhenActiveAgain) {
    SceneObject& canvas = engine.createObject("Canvas");
    Animator& a = animate(engine.createObject("Pause", &canvas), panelFields);
    a.setBool("On", true);
    frames(4);
    canvas.setActive(false);
    frames(20);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(engine.service<Animation>().animatorCount(), 0u);
    canvas.setActive(true);
    frames(3);
    EXPECT_TRUE(a.isInTransition());
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Shown");
}
