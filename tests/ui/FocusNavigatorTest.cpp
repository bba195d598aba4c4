// The keys' focus on a small screen of buttons: what may take it, how Tab, Shift+Tab and the arrows move
// it, and Return pressing the focused button.
#include "platform/ui/FocusNavigator.h"
#include "platform/input/Input.h"
#include "platform/ui/InputGroup.h"
#include "tests/ui/UiFixture.h"

namespace {
struct FocusNavigatorTest : UiFixture {
    Input& input = engine.service<Input>();
    FocusNavigator& focus = ui.focus();
    void key(Key k) {
        input.pressKey(k);
        frame();
    }
};
} // namespace

TEST_F(FocusNavigatorTest, KeysMoveTheFocusOverTheButtonsATapWouldReachAndReturnPressesIt) {
    // Top row: A B (C is switched off); below: D; E sits under a covering panel.
    Button& a = button("A", {100, 500}, {200, 80});
    Button& b = button("B", {400, 500}, {200, 80});
    Button& c = button("C", {700, 500}, {200, 80});
    c.interactable = false;
    Button& d = button("D", {420, 200}, {200, 80});
    button("E", {900, 100}, {200, 80});
    RectTransform& cover = widget("Cover", nullptr, {850, 50}, {400, 200}, {0, 0}, {0, 0});
    cover.object().add<Image>();
    int pressedD = 0;
    d.onClick.addListener([&pressedD] { ++pressedD; });
    frame();
    EXPECT_EQ(focus.focused(), nullptr);
    EXPECT_EQ(focus.candidates(), (std::vector<Button*>{&a, &b, &d}));

    key(Key::Tab);
    EXPECT_EQ(focus.focused(), &a);
    ASSERT_NE(focus.frame(), nullptr);
    EXPECT_TRUE(focus.frame()->activeSelf());
    key(Key::Right);
    EXPECT_EQ(focus.focused(), &b);
    key(Key::Right);
    EXPECT_EQ(focus.focused(), &b) << "nothing that takes the focus lies further right";
    key(Key::Down);
    EXPECT_EQ(focus.focused(), &d);
    key(Key::Tab);
    EXPECT_EQ(focus.focused(), &a) << "Tab goes round";
    input.holdKey(Key::Shift);
    frame();
    key(Key::Tab);
    EXPECT_EQ(focus.focused(), &d) << "Shift+Tab goes back";
    input.releaseKey(Key::Shift);
    key(Key::Return);
    EXPECT_EQ(pressedD, 1);

    // While something is driven with the arrows they are left alone; Tab still moves the focus.
    input.driveWithArrows();
    key(Key::Up);
    EXPECT_EQ(focus.focused(), &d);
    frame();
    frame();
    key(Key::Up);
    EXPECT_EQ(focus.focused(), &b);

    // A button that stops taking input hands the focus on; a tap hides it.
    SceneObject& group = engine.createObject("Group", &canvas);
    group.add<InputGroup>().interactable = false;
    b.object().setParent(&group);
    frame();
    EXPECT_EQ(focus.focused(), &a);
    tap({10, 10});
    EXPECT_EQ(focus.focused(), nullptr);
    EXPECT_FALSE(focus.frame()->activeSelf());
    key(Key::Return);
    EXPECT_EQ(pressedD, 1) << "Return presses nothing while no focus shows";
}
