/*
 * Checks which widget a screen point reaches and what a press, release, click or enter does from
 * there. The tests ask ui.hitTest directly or play a tap, then compare click counts, button state
 * or a journal of the events heard. Touch and mouse input takes effect in the next frame's input
 * step, so a frame() has to stand between input given by hand and the check of its result. Screen
 * points are pixels from the lower-left corner of a 1280 x 720 screen, so a widget anchored to the
 * centre sits around (640, 360).
 */
#include "tests/ui/UiFixture.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/Text.h"

namespace {
// Writes every pointer event it hears into a journal as "label.event".
struct Listener : Behaviour {
    // Several listeners may share one journal, which then shows the order of events across
    // objects. Left null, nothing is recorded, which suits a listener used only for Receive.
    std::vector<std::string>* journal = nullptr;
    std::string label;
    int received = 0;
    void note(const char* what) {
        if (journal) journal->push_back(label + "." + what);
    }
    void onPointerPress(const PointerEvent&) override { note("press"); }
    // A release that completes a click is noted as "click" alone, so a tap never leaves both
    // words.
    void onPointerRelease(const PointerEvent& e) override { note(e.isClick ? "click" : "release"); }
    void onPointerEnter(const PointerEvent&) override { note("enter"); }
    // Scene bindings find the method by this string, so it must match the operation name a
    // ClickBinding carries.
    void describe(Describer& d) override { d.operation("Receive", &Listener::Receive); }
    // Adds up rather than overwrites, so two calls with 5 give 10 and a lost or extra call shows.
    void Receive(int n) { received += n; }
};
} // namespace

using HitTestTest = UiFixture;

// Back covers 100 to 300 on both axes and Front covers 150 to 250 inside a full-screen panel. Each
// case changes the panel or Front, and the tap at (175, 175), which lies in both buttons, must
// then click Front, Back or neither.
TEST_F(HitTestTest, InputGroupsAndRaycastSwitchesDecideWhichButtonTakesTheTap) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& panel, SceneObject& front)> setUp;
        int frontClicks, backClicks;
    } cases[] = {
        {"front button on top", [](SceneObject&, SceneObject&) {}, 1, 0},
        {"group lets hits through",
         [](SceneObject& p, SceneObject&) { p.add<InputGroup>().blocksRaycasts = false; }, 0, 1},
        {"blocking group that takes no input stops the tap",
         [](SceneObject& p, SceneObject&) { p.add<InputGroup>().interactable = false; }, 0, 0},
        {"nested groups combine",
         [](SceneObject& p, SceneObject& f) {
             // The inner group keeps its own blocksRaycasts, yet the outer false still counts: one
             // group in the chain that lets hits through is enough.
             p.add<InputGroup>().blocksRaycasts = false;
             f.add<InputGroup>();
         },
         0, 1},
        {"inner group ignores its parents",
         [](SceneObject& p, SceneObject& f) {
             // The same outer group as in the case before, but the inner one cuts the chain above
             // it, so Front takes the tap again.
             p.add<InputGroup>().blocksRaycasts = false;
             f.add<InputGroup>().ignoreParentGroups = true;
         },
         1, 0},
        {"disabled group counts for nothing",
         [](SceneObject& p, SceneObject&) {
             auto& g = p.add<InputGroup>();
             g.blocksRaycasts = false;
             g.setEnabled(false);
         },
         1, 0},
        {"inactive front", [](SceneObject&, SceneObject& f) { f.setActive(false); }, 0, 1},
        {"image not a raycast target",
         [](SceneObject&, SceneObject& f) { f.get<Image>()->raycastTarget = false; }, 0, 1},
        {"image disabled", [](SceneObject&, SceneObject& f) { f.get<Image>()->setEnabled(false); }, 0, 1},
        {"front outside its panel's mask",
         [](SceneObject& p, SceneObject&) {
             // The panel shrinks to 0 to 50 on both axes, so Front lies wholly outside it and the
             // mask must refuse the hit at (175, 175).
             p.get<RectTransform>()->setSizeDelta({50, 50});
             p.add<Mask>();
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button& back = button("Back", {100, 100}, {200, 200});
        RectTransform& panel = widget("Panel", nullptr, {0, 0}, {1280, 720}, {0, 0}, {0, 0});
        Button& front = button("Front", {150, 150}, {100, 100}, &panel.object());
        c.setUp(panel.object(), front.object());
        tap({175, 175});
        EXPECT_EQ(front.clickCount(), static_cast<std::uint64_t>(c.frontClicks));
        EXPECT_EQ(back.clickCount(), static_cast<std::uint64_t>(c.backClicks));
        // Widgets are built anew for each case, so click counts start at zero and no group or mask
        // carries over. Front is the panel's child and goes with it.
        engine.destroy(back.object());
        engine.destroy(panel.object());
    }
}

TEST_F(HitTestTest, PressBubblesToTheButtonAndAReleaseElsewhereIsNoClick) {
    Button& b = button("Buy", {100, 100}, {200, 80});
    RectTransform& label = widget("Label", &b.object(), {0, 0}, {180, 60});
    // The Text gives the label something to hit. It has no press handler, so the press climbs to
    // the button that holds it.
    label.object().add<Text>().text = "Buy";
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });

    EXPECT_EQ(ui.hitTest({200, 140}).object, &label.object()); // the label is in front
    tap({200, 140});
    EXPECT_EQ(clicks, 1);

    fingers.down({200, 140});
    frame();
    EXPECT_TRUE(b.pressed());
    fingers.up({600, 600}); // let go off the button
    frame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(clicks, 1);

    b.interactable = false;
    tap({200, 140});
    EXPECT_EQ(clicks, 1);
    // Switched back on before click(), so this shows only that a call from code counts like a tap.
    b.interactable = true;
    b.click(); // from code, with no pointer
    EXPECT_EQ(clicks, 2);
}

TEST_F(HitTestTest, ChildrenAndLaterSiblingsAreInFrontAndTurnedWidgetsHitOnlyInside) {
    std::vector<std::string> journal;
    // The Image makes the widget hittable and the Listener makes it take events; hitTest needs
    // only the first, the journal both.
    auto listen = [&](RectTransform& r, const char* label) {
        r.object().add<Image>();
        Listener& l = r.object().add<Listener>();
        l.journal = &journal;
        l.label = label;
    };
    RectTransform& parent = widget("Parent", nullptr, {0, 0}, {400, 400});
    RectTransform& first = widget("First", &parent.object(), {0, 0}, {100, 100});
    RectTransform& second = widget("Second", &parent.object(), {0, 0}, {100, 100});
    listen(parent, "parent");
    listen(first, "first");
    listen(second, "second");
    // All three overlap at the centre, where the later sibling wins. The children reach 50 pixels
    // from it, so x = 750 meets only the parent, which reaches 200.
    EXPECT_EQ(ui.hitTest({640, 360}).object, &second.object());
    EXPECT_EQ(ui.hitTest({750, 360}).object, &parent.object());
    EXPECT_EQ(ui.hitTest({100, 100}).object, nullptr);

    // Turned 45 degrees, a 100 x 100 square reaches 70.7 pixels along the diagonals' axes.
    second.transform().setLocalEulerAngles({0, 0, 45});
    // The unturned first square would still cover (685, 405) and hide the parent from the second
    // check below.
    first.object().setActive(false);
    // The turned square holds points whose x and y offsets add up to at most 70.7. An offset of
    // (65, 0) is inside; (45, 45) adds up to 90 and is outside, though the unturned square would
    // hold it.
    EXPECT_EQ(ui.hitTest({640 + 65, 360}).object, &second.object());
    EXPECT_EQ(ui.hitTest({640 + 45, 360 + 45}).object, &parent.object());

    tap({640 + 65, 360});
    // The parent listens too but hears nothing: an event stops at the nearest object that takes
    // it.
    EXPECT_EQ(journal, (std::vector<std::string>{"second.enter", "second.press", "second.click"}));
}

TEST_F(HitTestTest, WorldSpaceCanvasTakesHitsAlongTheCameraRay) {
    Camera& camera = engine.createObject("Camera").add<Camera>();
    SceneObject& board = engine.createObject("Board");
    Canvas& world = board.add<Canvas>();
    world.worldSpace = true;
    world.camera = camera;
    board.transform.setPosition({0, 0, 10});
    // The 400 x 200 canvas units become 4 x 2 world units, ten units in front of the camera.
    board.transform.setLocalScale({0.01f, 0.01f, 0.01f});
    board.get<RectTransform>()->setSizeDelta({400, 200});
    board.get<RectTransform>()->setPivot({0.5f, 0.5f}); // it covered the screen until it was made world-space
    Button& b = button("Sign", {-50, -50}, {100, 100}, &board);
    // Measured from the board's centre, (-50, -50) with size 100 puts the button around the
    // middle, where the ray through the screen's centre lands.
    b.object().get<RectTransform>()->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});

    const UiHit hit = ui.hitTest({640, 360});
    EXPECT_EQ(hit.object, &b.object());
    EXPECT_EQ(hit.camera, &camera);
    tap({640, 360});
    EXPECT_EQ(b.clickCount(), 1u);
    EXPECT_FALSE(ui.hitTest({1000, 360}));
}

TEST_F(HitTestTest, SceneBindingsRunBeforeCodeListenersAndBadOnesAreReported) {
    Button& b = button("Pay", {0, 0}, {100, 100});
    SceneObject& hub = engine.createObject("Hub");
    Listener& target = hub.add<Listener>();
    ClickBinding pay;
    pay.target = hub;
    pay.operation = "Receive";
    pay.intArgument = 5;
    // Only the operation name differs, so the failure comes from the lookup and not from the
    // target.
    ClickBinding missing = pay;
    missing.operation = "NoSuchThing";
    // The bad binding stands between two good ones: the total of 10 proves that it does not stop
    // the one after it.
    b.onClick.bindings = {pay, missing, pay};
    std::vector<int> seen;
    b.onClick.addListener([&] { seen.push_back(target.received); });
    const int second = b.onClick.addListener([&] { seen.push_back(-1); });
    b.onClick.removeListener(second);

    tap({50, 50});
    EXPECT_EQ(target.received, 10);
    // The listener saw the full 10, so both good bindings ran before it; a -1 would mean the
    // removed listener was still called.
    EXPECT_EQ(seen, (std::vector<int>{10}));
    bool warned = false;
    // The text must begin with the button's path, the event and the binding's index, here [1] for
    // the second entry.
    for (const LogLine& l : engine.log.lines())
        warned = warned || (l.level == LogLine::Level::Warning &&
                            l.text.find("/Canvas/Pay: onClick [1] NoSuchThing") == 0);
    EXPECT_TRUE(warned);
}

TEST_F(HitTestTest, ButtonDestroyedByItsOwnClickRunsNothingAfterIt) {
    Button& b = button("Once", {0, 0}, {100, 100});
    int later = 0;
    b.onClick.addListener([&] { engine.destroy(b.object()); }); // outside a frame: destroyed at once
    b.onClick.addListener([&] { ++later; });
    b.click();
    // The button is gone by now, so the checks use a local counter and a path lookup and leave the
    // reference b alone.
    EXPECT_EQ(later, 0);
    EXPECT_EQ(engine.findObject("/Canvas/Once"), nullptr);
}

TEST_F(HitTestTest, PointerEnterSentByCodeReachesTheNearestTaker) {
    Button& next = button("Next", {0, 0}, {100, 100});
    RectTransform& arrow = widget("Arrow", &next.object(), {0, 0}, {20, 20});
    ui.sendPointerEnter(arrow.object()); // the arrow takes no enter itself: it goes to the button
    EXPECT_TRUE(next.highlighted());

    std::vector<std::string> journal;
    // With a listener of its own the arrow becomes the nearest taker. The last send, to the
    // inactive arrow, must add no second entry.
    Listener& l = arrow.object().add<Listener>();
    l.journal = &journal;
    l.label = "arrow";
    ui.sendPointerEnter(arrow.object());
    arrow.object().setActive(false);
    ui.sendPointerEnter(arrow.object());
    EXPECT_EQ(journal, (std::vector<std::string>{"arrow.enter"}));
}

TEST_F(HitTestTest, TwoFingersPressTwoButtonsAtOnce) {
    Button& gas = button("Gas", {1100, 50}, {100, 100});
    Button& brake = button("Brake", {900, 50}, {100, 100});
    // Both touches arrive in the same frame under different finger numbers, and lifting finger 1
    // must leave finger 0's press alone.
    fingers.down({1150, 100}, 0);
    fingers.down({950, 100}, 1);
    frame();
    EXPECT_TRUE(gas.pressed());
    EXPECT_TRUE(brake.pressed());
    EXPECT_EQ(ui.pointersDown(), 2u);
    fingers.up({950, 100}, 1);
    frame();
    EXPECT_TRUE(gas.pressed());
    EXPECT_FALSE(brake.pressed());
    EXPECT_EQ(brake.clickCount(), 1u);
}

TEST_F(HitTestTest, InputServiceFingersAndMouseTapButtons) {
    Button& b = button("Play", {100, 100}, {100, 100});
    Input& in = engine.service<Input>();
    struct Case {
        const char* name;
        std::function<void()> play;
    } cases[] = {
        {"mouse over two frames",
         [&] {
             in.pressPointer({150, 150});
             frame();
             in.releasePointer({150, 150});
             frame();
         }},
        {"finger over two frames",
         [&] {
             in.beginTouch(42, {150, 150});
             frame();
             in.endTouch(42, {150, 150});
             frame();
         }},
        {"finger down and up within one frame",
         [&] {
             // No frame runs between touch and lift, so the tap is kept only if both events are
             // handled in order rather than the final state alone.
             in.beginTouch(7, {150, 150});
             in.endTouch(7, {150, 150});
             frame();
         }},
    };
    // The button is shared by all cases, so the expected count runs on: each way of tapping adds
    // exactly one click.
    std::uint64_t clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.play();
        EXPECT_EQ(b.clickCount(), ++clicks);
        EXPECT_EQ(ui.pointersDown(), 0u);
    }
    in.beginTouch(3, {150, 150});
    frame();
    in.cancelTouch(3); // taken away by the system: no click
    frame();
    EXPECT_EQ(b.clickCount(), clicks);
    EXPECT_FALSE(b.pressed());
}
