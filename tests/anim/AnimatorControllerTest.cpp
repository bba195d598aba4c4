/*
 * Checks how controller descriptions written as JSON become playing animators, and how faulty ones
 * are turned down. The first test builds small descriptions with the two string helpers, passes
 * them to problemOf and compares the returned message, which begins with the path of the faulty
 * field; an empty message means accepted. The second sends a whole scene text through
 * SceneManager, plays the animator it yields, clones its object, and then misspells one state name
 * in the same text to see the scene refused.
 */
#include "tests/anim/AnimTestKit.h"

#include "platform/scene/SceneManager.h"

namespace {
using AnimatorControllerTest = AnimTest;

// A controller with one layer: `states` and `transitions` as JSON lists, parameters On (bool) and Speed.
std::string layer(const std::string& states, const std::string& transitions = "[]") {
    // Both arguments are pasted in as they stand, so each must be a complete JSON list. The layer
    // gets no name and no default state, which is why the messages below address it as layers[0].
    return R"({"controller": {"parameters": [{"name": "On", "type": "bool"}, {"name": "Speed", "type": "float"}],
               "layers": [{"states": )" +
           states + R"(, "transitions": )" + transitions + "}]}}";
}
// Yields a states list for layer(): one state A whose clip has a single curve and neither length
// nor events. `keys` is a list of [time, value] pairs, such as [[0.5, true], [0.25, false]].
std::string curve(const std::string& property, const std::string& keys) {
    return R"([{"name": "A", "clip": {"curves": [{"property": ")" + property + R"(", "keys": )" + keys +
           "}]}}]";
}
} // namespace

TEST_F(AnimatorControllerTest, BadDescriptionsAreRefusedNamingThePlaceAndTheFault) {
    const std::string ab = R"([{"name": "A"}, {"name": "B"}])";
    struct Case {
        std::string fields;
        // The start of the message, not all of it: the unknown-property case stops before a list
        // that grows with the modules linked in.
        std::string message;
    };
    // Every entry holds one fault in a description that is otherwise well formed, so the message
    // can be tied to that fault. List indices count from 0: the second state named A is reported
    // as states[1].
    const Case cases[] = {
        {layer(ab, R"([{"from": "A", "to": "C", "exitTime": 1}])"),
         ".controller.layers[0].transitions[0].to: no state 'C' in this layer"},
        {layer(ab, R"([{"from": "A", "to": "B", "conditions": [{"parameter": "Of", "is": true}]}])"),
         ".controller.layers[0].transitions[0].conditions[0].parameter: no parameter 'Of'"},
        {layer(ab, R"([{"from": "A", "to": "B", "conditions": [{"parameter": "On", "greater": 1}]}])"),
         ".controller.layers[0].transitions[0].conditions[0]: 'On' is a bool: test it with \"is\": true or "
         "false"},
        {layer(ab, R"([{"from": "A", "to": "B", "conditions": [{"parameter": "Speed", "is": true}]}])"),
         ".controller.layers[0].transitions[0].conditions[0]: 'Speed' is a float: test it with one of "
         "\"greater\" "
         "or \"less\""},
        {layer(ab, R"([{"from": "*", "to": "B"}])"), ".controller.layers[0].transitions[0]: a transition "
                                                     "needs conditions or an exit time, or it would be "
                                                     "taken on every frame"},
        {layer(R"([{"name": "A"}, {"name": "A"}])"), ".controller.layers[0].states[1]: two states named 'A'"},
        {layer(R"([{"name": "A", "loop": true}])"), ".controller.layers[0].states[0].loop: no such field"},
        {layer(R"([{"name": "A", "behaviours": [{"type": "Jornal"}]}])"),
         ".controller.layers[0].states[0].behaviours[0].type: no state behaviour type 'Jornal'"},
        {layer(R"([{"name": "A", "behaviours": [{"type": "Journal", "fields": {"lable": "x"}}]}])"),
         ".controller.layers[0].states[0].behaviours[0].fields.lable: no such field"},
        {layer(curve("colour", "[[0, [1, 1, 1, 1]]]")),
         ".controller.layers[0].states[0].clip.curves[0].property: unknown property 'colour' (known: active, "
         "alpha, "
         "anchoredPosition, color, position, rotation, scale, "}, // and whatever the other modules add
        {layer(curve("Gage.level", "[[0, 1]]")),
         ".controller.layers[0].states[0].clip.curves[0].property: no component type 'Gage'"},
        {layer(curve("Gauge.precise", "[[0, 1]]")), ".controller.layers[0].states[0].clip.curves[0].property:"
                                                    " Gauge.precise can't be animated (only bool, "
                                                    "float, vec2, vec3 and vec4 fields can)"},
        {layer(curve("position", "[[0, [1, 2]]]")),
         ".controller.layers[0].states[0].clip.curves[0].keys[0]: expected [x, y, z], got [1,2]"},
        {layer(curve("active", "[[0.5, true], [0.25, false]]")),
         ".controller.layers[0].states[0].clip.curves[0].keys[1]: key times must not go back"},
        {layer(R"([{"name": "A", "clip": {"loop": true}}])"),
         ".controller.layers[0].states[0].clip.length: a looping clip needs a length above 0"},
        {layer(R"([{"name": "A", "clip": {"length": 0.5, "events": [{"time": 1, "operation": "Ping"}]}}])"),
         ".controller.layers[0].states[0].clip.events[0].time: after the end of the clip (0.5 s)"},
        {layer(R"([{"name": "A", "speed": -1}])"),
         ".controller.layers[0].states[0].speed: must be 0 or more, got -1"},
        {R"({"controller": {"parameters": [{"name": "Hit", "type": "trigger", "default": true}], "layers": []}})",
         ".controller.parameters[0].default: a trigger starts unset and has no default"},
        {R"({"updateMode": "fast"})", ".updateMode: expected \"normal\" or \"unscaled\", got \"fast\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string problem = problemOf(c.fields);
        // Compares as many characters as the expected text has. substr shortens the range by
        // itself, so an accepted description, whose problem is empty, fails the comparison without
        // throwing.
        EXPECT_EQ(problem.substr(0, c.message.size()), c.message);
    }
    // The control case: the same two states with a matching bool condition give no problem, so the
    // refusals above don't come from the frame that layer() puts around them.
    EXPECT_EQ(problemOf(layer(
                  ab, R"([{"from": "A", "to": "B", "conditions": [{"parameter": "On", "is": true}]}])")),
              "");
}

TEST_F(AnimatorControllerTest, SceneFileBuildsAnimatorsAndRefusesABadOneWithFileObjectAndField) {
    SceneManager& scenes = engine.service<SceneManager>();
    // Box is named relative to the object that carries the Animator. Neither transition has a
    // duration, so one frame is enough to go from Hidden to Shown, and the box's x and y scale (0
    // or 1) tells which clip was applied.
    const std::string good = R"({"objects": [{"name": "Canvas", "children": [
        {"name": "Pause", "components": [{"type": "Animator", "fields": {"updateMode": "unscaled", "controller": {
            "parameters": [{"name": "On", "type": "bool"}],
            "layers": [{"default": "Hidden", "states": [
                {"name": "Hidden", "clip": {"curves": [{"path": "Box", "property": "scale", "keys": [[0, [0, 0, 1]]]}]}},
                {"name": "Shown", "clip": {"curves": [{"path": "Box", "property": "scale", "keys": [[0, [1, 1, 1]]]}]}}],
              "transitions": [
                {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "On", "is": true}]},
                {"from": "Shown", "to": "Hidden", "conditions": [{"parameter": "On", "is": false}]}]}]}}}],
         "children": [{"name": "Box"}]}]}]})";
    std::string error;
    auto scene = scenes.buildSceneFromText(good, "content/scenes/Test.json", "Test", 1, &error);
    ASSERT_TRUE(scene) << error;
    // Ownership moves to the engine here, so the animator is looked up through activeScene()
    // afterwards and not through `scene`.
    engine.replaceScene(std::move(scene));
    Animator* a = engine.activeScene().findByPath("/Canvas/Pause")->get<Animator>();
    ASSERT_TRUE(a);
    // The game clock all but stands still from here on, while the frames below still have to move
    // the animator: its updateMode is unscaled.
    engine.clock.setTimeScale(1e-7f);
    frames(1);
    SceneObject* box = engine.activeScene().findByPath("/Canvas/Pause/Box");
    EXPECT_EQ(box->transform.localScale(), glm::vec3(0, 0, 1));
    a->setBool("On", true);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Shown");
    EXPECT_EQ(box->transform.localScale(), glm::vec3(1, 1, 1));

    // A run-time copy plays the same controller, from its default state.
    SceneObject& copy = engine.instantiate(*engine.activeScene().findByPath("/Canvas/Pause"));
    // The original is in Shown with On set to true when it is copied. The copy is still expected
    // in Hidden, with its own Box at Hidden's scale.
    frames(1);
    EXPECT_EQ(copy.get<Animator>()->currentStateName(), "Hidden");
    EXPECT_EQ(copy.findChild("Box")->transform.localScale(), glm::vec3(0, 0, 1));

    std::string bad = good;
    // 13 is the length of the text being replaced, quotes, colon and space included. find returns
    // the first match, which is the target of transitions[0], the index the expected message
    // names.
    bad.replace(bad.find(R"("to": "Shown")"), 13, R"("to": "Shwon")");
    EXPECT_FALSE(scenes.buildSceneFromText(bad, "content/scenes/Test.json", "Test", 1, &error));
    EXPECT_NE(error.find(
                  "content/scenes/Test.json: /Canvas/Pause: Animator.controller.layers[0].transitions[0].to: "
                  "no state 'Shwon' in this layer"),
              std::string::npos)
        << error;
}
