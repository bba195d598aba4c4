/*
 * Checks that PressBindings treats all fingers on one control as a single press, calling its scene
 * bindings once at the start and once at the end. A Pedal counts the calls, which reach it by
 * operation name, and each finger step is followed by a frame so that it takes effect.
 */
#include "platform/ui/PressBindings.h"
#include "platform/ui/InputGroup.h"
#include "tests/ui/UiFixture.h"

namespace {
// Counts what the bindings call.
struct Pedal : Behaviour {
    int downs = 0, ups = 0;
    bool lastFwd = false;
    void Move(bool fwd) {
        ++downs;
        lastFwd = fwd;
    }
    void StopMoving() { ++ups; }
    void describe(Describer& d) override {
        d.operation("Move", &Pedal::Move);
        d.operation("StopMoving", &Pedal::StopMoving);
    }
};
} // namespace

TEST_F(UiFixture, PressBindingsCallOnTheFirstFingerDownAndTheLastFingerUp) {
    SceneObject& craft = engine.createObject("Craft");
    Pedal& pedal = craft.add<Pedal>();
    RectTransform& r = widget("Forward", nullptr, {100, 100}, {100, 100}, {0, 0}, {0, 0});
    // Without an Image the control would offer the touches nothing to hit.
    r.object().add<Image>();
    auto& press = r.object().add<PressBindings>();
    ClickBinding down;
    down.target = Ref<SceneObject>(craft);
    down.operation = "Move";
    // Arrives as Move's fwd argument; lastFwd starts false, so true proves it was passed on.
    down.boolArgument = true;
    press.onPress.bindings.push_back(down);
    ClickBinding up;
    up.target = Ref<SceneObject>(craft);
    up.operation = "StopMoving";
    press.onRelease.bindings.push_back(up);

    fingers.down({150, 150}, 0);
    frame();
    EXPECT_EQ(pedal.downs, 1);
    EXPECT_TRUE(pedal.lastFwd);
    fingers.down({160, 160}, 1); // a second finger on the same control
    frame();
    fingers.up({160, 160}, 1);
    frame();
    EXPECT_EQ(pedal.downs, 1);
    EXPECT_EQ(pedal.ups, 0);
    fingers.move({600, 600}, 0); // slides off and comes up elsewhere
    frame();
    // Unlike a click, the release counts even off the control, so a held pedal cannot stick.
    fingers.up({600, 600}, 0);
    frame();
    EXPECT_EQ(pedal.ups, 1);

    // Under an input group that is not interactable, nothing is called.
    r.object().add<InputGroup>().interactable = false;
    tap({150, 150});
    EXPECT_EQ(pedal.downs, 1);
    EXPECT_EQ(pedal.ups, 1);
}
