/*
 * Plays clips described in JSON and checks what they write to transforms and component fields, how
 * two states blend, and which events fire. Most tests build an object, give it an animator through
 * the kit, step frames and compare the pose or the recorded calls. Frames last 1/64 s, which
 * binary floats hold exactly, so a frame can land right on a key or an event.
 */
#include "tests/anim/AnimTestKit.h"

#include <glm/gtc/epsilon.hpp>

namespace {
bool near(const glm::vec3& a, const glm::vec3& b) {
    // Compares by component with a small tolerance, since angles read back from a rotation carry
    // rounding.
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}
bool near(const glm::vec4& a, const glm::vec4& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

using AnimationClipTest = AnimTest;

// One state playing `clip` from the first frame.
std::string playing(const std::string& clip) {
    // The clip is spliced in unquoted, so it must be a complete JSON object.
    return R"({"controller": {"layers": [{"states": [{"name": "Play", "clip": )" + clip + "}]}]}}";
}
} // namespace

TEST_F(AnimationClipTest, CurvesKeyTransformsOfChildrenInterpolatingAndStepping) {
    SceneObject& panel = engine.createObject("Panel");
    SceneObject& title = engine.createObject("Title", &engine.createObject("Frame", &panel));
    animate(panel, playing(R"({"curves": [
        {"path": "Frame/Title", "property": "position", "keys": [[0, [0, 0, 0]], [0.25, [8, 4, 0]], [0.5, [8, 4, 0]]]},
        {"path": "Frame/Title", "property": "rotation", "keys": [[0, [0, 0, 0]], [0.5, [0, 0, 90]]]},
        {"path": "Frame", "property": "scale", "keys": [[0.25, [1, 1, 1]], [0.5, [2, 2, 2]]]},
        {"path": "Frame/Title", "property": "active", "keys": [[0, true], [0.125, false], [0.25, true]]}]})"));
    frames(4); // 0.0625 s
    // 0.0625 s is a quarter of the way to the key at 0.25 s, giving (8, 4) / 4 = (2, 1). The
    // rotation is an eighth of the way to 0.5 s: 90 / 8 = 11.25.
    EXPECT_TRUE(near(title.transform.localPosition(), {2, 1, 0}));
    EXPECT_TRUE(near(title.transform.localEulerAngles(), {0, 0, 11.25f}));
    EXPECT_TRUE(near(panel.findChild("Frame")->transform.localScale(), {1, 1, 1})); // before its first key
    EXPECT_TRUE(title.activeSelf());
    frames(5); // 0.140625 s: past the key that hides it, short of the next
    EXPECT_FALSE(title.activeSelf());
    // Sixteen frames land exactly on the keys at 0.25 s, and a key already holds at its own time.
    frames(7); // 0.25 s
    EXPECT_TRUE(title.activeSelf());
    EXPECT_TRUE(near(title.transform.localPosition(), {8, 4, 0}));
    frames(24); // past the end of a clip that doesn't loop: it holds its last pose
    EXPECT_TRUE(near(panel.findChild("Frame")->transform.localScale(), {2, 2, 2}));
    EXPECT_TRUE(near(title.transform.localEulerAngles(), {0, 0, 90}));

    // Once the last pose is written the clip lets go: code may move what it keyed.
    title.transform.setLocalPosition({-1, 0, 0});
    frames(2);
    EXPECT_TRUE(near(title.transform.localPosition(), {-1, 0, 0}));
}

TEST_F(AnimationClipTest, WidgetPropertiesBindToDescribedFieldsByNameOrByTypeAndField) {
    SceneObject& bar = engine.createObject("Bar");
    AnimTestGauge& gauge = bar.add<AnimTestGauge>();
    animate(bar, playing(R"({"length": 1, "loop": true, "curves": [
        {"property": "Gauge.anchoredPosition", "keys": [[0, [0, 0]], [1, [100, -50]]]},
        {"property": "color", "keys": [[0, [1, 1, 1, 1]], [1, [1, 0, 0, 1]]]},
        {"property": "alpha", "keys": [[0, 0], [1, 1]]},
        {"property": "Gauge.level", "keys": [[0, 10], [1, 20]]}]})"));
    // A quarter of each range: 100 / 4 = 25, -50 / 4 = -12.5, green and blue 1 - 0.25 = 0.75,
    // level 10 + 10 / 4 = 12.5.
    frames(16); // 0.25 s
    EXPECT_FLOAT_EQ(gauge.anchoredPosition.x, 25.0f);
    EXPECT_FLOAT_EQ(gauge.anchoredPosition.y, -12.5f);
    EXPECT_TRUE(near(gauge.color, {1, 0.75f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(gauge.alpha, 0.25f);
    EXPECT_FLOAT_EQ(gauge.level, 12.5f);
    // 80 frames in all; 1.25 s less one length of 1 s is 0.25 s, hence the same values as before.
    frames(64); // 1.25 s: a looping clip wraps
    EXPECT_FLOAT_EQ(gauge.alpha, 0.25f);
    EXPECT_FLOAT_EQ(gauge.level, 12.5f);

    // A destroyed target is skipped.
    engine.destroy(gauge);
    frames(2);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(AnimationClipTest, MissingTargetsAreWarnedWhenTheAnimatorComesToLife) {
    SceneObject& panel = engine.createObject("Panel");
    engine.createObject("Icon", &panel);
    Animator& a = animate(panel, playing(R"({"curves": [
        {"path": "Titel", "property": "position", "keys": [[0, [0, 0, 0]]]},
        {"path": "Icon", "property": "color", "keys": [[0, [1, 1, 1, 1]]]}]})"));
    // Checked before any frame runs. The two texts tell a path that finds no object from an object
    // without a component for the property.
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{
                  "animator on /Panel: state 'Play' keys Titel.position, but there is no object 'Titel'",
                  "animator on /Panel: state 'Play' keys color of 'Icon', which has nothing to take it"}));
    // The bad curves don't stop the state from playing.
    frames(2);
    EXPECT_EQ(a.currentStateName(), "Play");
}

TEST_F(AnimationClipTest, TransitionBlendsWhatBothStatesKeyByElapsedOverDuration) {
    SceneObject& boat = engine.createObject("Boat");
    Animator& a = animate(boat, R"({"controller": {
        "parameters": [{"name": "Go", "type": "bool"}],
        "layers": [{"states": [
            {"name": "Dock", "clip": {"curves": [{"property": "position", "keys": [[0, [0, 0, 0]]]}]}},
            {"name": "Sea", "clip": {"curves": [{"property": "position", "keys": [[0, [10, 0, 0]]]},
                                                {"property": "scale", "keys": [[0, [3, 3, 3]]]}]}}],
          "transitions": [{"from": "Dock", "to": "Sea", "duration": 0.25, "conditions": [{"parameter": "Go", "is": true}]}]}]}})");
    frames(1);
    a.setBool("Go", true);
    // The frame that sees the condition already counts towards the blend: 4/64 s over 0.25 s is a
    // quarter, so 10 * 0.25 = 2.5.
    frames(4);
    EXPECT_TRUE(near(boat.transform.localPosition(), {2.5f, 0, 0}));
    EXPECT_TRUE(near(boat.transform.localScale(), {3, 3, 3})); // keyed by one side only: its value
    // Fifteen of sixteen frames: 10 * 15 / 16 = 9.375. One more completes the transition.
    frames(11);
    EXPECT_TRUE(a.isInTransition());
    EXPECT_TRUE(near(boat.transform.localPosition(), {9.375f, 0, 0}));
    frames(1);
    EXPECT_EQ(a.currentStateName(), "Sea");
    EXPECT_TRUE(near(boat.transform.localPosition(), {10, 0, 0}));
}

TEST_F(AnimationClipTest, EventsCallEveryBehaviourThatHasTheOperationWithItsArgument) {
    SceneObject& o = engine.createObject("Ski");
    AnimTestGauge& first = o.add<AnimTestGauge>();
    AnimTestGauge& second = o.add<AnimTestGauge>();
    animate(o, playing(R"({"length": 0.25, "loop": true, "events": [
        {"time": 0, "operation": "Ping"},
        {"time": 0.0625, "operation": "Count", "argument": 3},
        {"time": 0.125, "operation": "Scale", "argument": 2},
        {"time": 0.125, "operation": "Say", "argument": "splash"},
        {"time": 0.25, "operation": "Ping"}]})"));
    const std::vector<std::string> pass = {"Ping", "Count 3", "Scale 2.000000", "Say splash"};
    // Events at time 0 and those exactly at the frame's end are both included.
    frames(8); // 0.125 s
    EXPECT_EQ(first.calls, pass);
    EXPECT_EQ(second.calls, pass);
    frames(8); // 0.25 s: the end of the first pass and the start of the second are the same moment
    // 0.0625 s into the second pass, which adds its Count after the two Pings met at the seam.
    frames(4);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"Ping", "Count 3", "Scale 2.000000", "Say splash",
                                                     "Ping", "Ping", "Count 3"}));

    // A long frame fires each passed event once, in clip order.
    first.calls.clear();
    // Two whole lengths in one frame, so every event is passed more than once. The result is still
    // five calls, sorted by clip time and not by the point in the loop where the frame began.
    frames(1, 0.5f);
    EXPECT_EQ(first.calls,
              (std::vector<std::string>{"Ping", "Count 3", "Scale 2.000000", "Say splash", "Ping"}));
}

TEST_F(AnimationClipTest, EventThatDeactivatesItsObjectEndsTheAdvanceAndDropsTheRestOfIt) {
    SceneObject& o = engine.createObject("Banner");
    AnimTestGauge& gauge = o.add<AnimTestGauge>();
    Animator& a = animate(o, playing(R"({"length": 1, "events": [
        {"time": 0.03125, "operation": "HideSelf"}, {"time": 0.03125, "operation": "Ping"},
        {"time": 0.5, "operation": "Nobody"}]})"));
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{
                  "animator on /Banner: the event 'Nobody' of state 'Play' at 0.5 s has no behaviour "
                  "on this object to take it"}));
    // The second frame reaches 0.03125 s and hides the object; the other two find it inactive.
    frames(4);
    EXPECT_EQ(gauge.calls, (std::vector<std::string>{"HideSelf"})); // the Ping of the same moment is dropped
    o.setActive(true);
    // The state resumes where it stopped: 0.03125 + 40/64 = 0.65625 s. Had it restarted from 0,
    // HideSelf would have been called again.
    frames(40); // past 0.5 s: an event that nobody takes does nothing
    EXPECT_EQ(gauge.calls, (std::vector<std::string>{"HideSelf"}));
    EXPECT_EQ(a.currentStateName(), "Play");
    EXPECT_GT(a.currentStateNormalizedTime(), 0.6f);
}
