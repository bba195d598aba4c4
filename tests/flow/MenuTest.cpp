/*
 * Checks how menu panels open and close, alone and through GameMenuManager, and how an animated
 * panel gates its input. Scenes are built from short JSON texts, and frames are run by hand,
 * because the switcher opens its default panel in the first frame and animator transitions move on
 * with frame time. Direct panels switch their object on and off at once, while Menu1 sets an
 * animator parameter and waits for the state to settle. The last test covers the loading
 * percentage text.
 */
#include "flow/Menu.h"
#include "flow/GameMenuManager.h"
#include "flow/LoadingPercentage1.h"
#include "flow/Menu1.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
// A two-state animator: "Hidden" <-> "Shown" on the bool "On", 0.2 s transitions, on unscaled time.
const char* panelController = R"({"updateMode": "unscaled", "controller": {
  "parameters": [{"name": "On", "type": "bool"}, {"name": "isOpen", "type": "bool"}],
  "layers": [{"name": "Base", "default": "Hidden",
    "states": [{"name": "Hidden"}, {"name": "Open"}],
    "transitions": [
      {"from": "Hidden", "to": "Open", "duration": 0.2, "conditions": [{"parameter": "isOpen", "is": true}]},
      {"from": "Open", "to": "Hidden", "duration": 0.2, "conditions": [{"parameter": "isOpen", "is": false}]}]}]}})";

struct MenuTest : ::testing::Test {
    TestEngine engine;
    void SetUp() override { registerGame(engine.registry); }

    // Takes only the list of objects and wraps it into a whole scene. No frame is run here, so a
    // test decides itself when the behaviours get their first one.
    void load(const std::string& objects) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(R"({"objects": [)" + objects + "]}",
                                                                       "test.json", "Test", -1, &error);
        ASSERT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
    }
    template <class T> T& on(const char* path) {
        SceneObject* o = engine.findObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o->get<T>();
    }
};
} // namespace

TEST_F(MenuTest, PanelsSkipWhatTheyLackAndDirectPanelsIgnoreTheirAnimation) {
    load(std::string(R"({"name": "Bare", "components": [{"type": "Menu"}]},
        {"name": "Direct", "components": [{"type": "InputGroup"},
          {"type": "Animator", "fields": )") +
         panelController + R"(}, {"type": "Menu", "fields": {"direct": true}}]})");
    Menu& bare = on<Menu>("/Bare");
    bare.Disable();
    bare.Enable();
    // This panel has neither animator nor input group and is not direct, so the two calls must
    // pass without failing or leaving it switched off.
    EXPECT_TRUE(bare.object().activeSelf());

    Menu& direct = on<Menu>("/Direct");
    direct.Disable();
    EXPECT_FALSE(direct.object().activeSelf());
    // A direct panel switches its object only; the input group keeps its value even while the
    // panel is closed.
    EXPECT_TRUE(direct.object().get<InputGroup>()->interactable);
    EXPECT_FALSE(direct.object().get<Animator>()->getBool("On"));
    direct.Enable();
    EXPECT_TRUE(direct.object().activeSelf());
    // Opening is the telling case: a panel that drove its animator would have set the parameter to
    // true by now.
    EXPECT_FALSE(direct.object().get<Animator>()->getBool("On"));
}

TEST_F(MenuTest, SwitcherSkipsADestroyedCurrentPanel) {
    load(R"({"name": "A", "components": [{"type": "Menu", "fields": {"direct": true}}]},
            {"name": "B", "components": [{"type": "Menu", "fields": {"direct": true}}]},
            {"name": "S", "components": [{"type": "GameMenuManager", "fields": {"defaultMenu": "/A"}}]})");
    // The switcher opens its default panel in this frame, so there is no current panel to check
    // before it.
    engine.runFrame(0.016f);
    auto& switcher = on<GameMenuManager>("/S");
    EXPECT_EQ(switcher.currentMenu.get(), &on<Menu>("/A"));
    // The switcher's current panel is now a reference to a destroyed object, and no frame runs
    // before the change. ChangeMenu must pass over closing it and still open the other panel.
    engine.destroy(*engine.findObject("/A"));
    switcher.ChangeMenu(on<Menu>("/B"));
    EXPECT_EQ(switcher.currentMenu.get(), &on<Menu>("/B"));
    EXPECT_TRUE(engine.findObject("/B")->activeSelf());
}

namespace {
// Replaces the switcher's default panel at creation, as a main menu does before the first frame.
struct PanelChooser : Behaviour {
    Ref<GameMenuManager> switcher;
    Ref<Menu> choice;
    void describe(Describer& d) override {
        // These names are the keys used in the scene text: "." means the object the behaviour sits
        // on, and "/B" is a path from the root.
        d.field("switcher", switcher);
        d.field("choice", choice);
    }
    // The switcher reference is used without a check, so the scene text has to fill it in.
    void onCreate() override { switcher->defaultMenu = choice; }
};
} // namespace

TEST_F(MenuTest, ABehaviourReplacingTheDefaultAtCreationDecidesWhichPanelOpens) {
    // The type exists only in this test, so registerGame does not know it; it must be added before
    // the scene text that names it is loaded.
    engine.registry.add<PanelChooser>("PanelChooser");
    load(R"({"name": "A", "components": [{"type": "Menu", "fields": {"direct": true}}]},
            {"name": "B", "active": false, "components": [{"type": "Menu", "fields": {"direct": true}}]},
            {"name": "S", "components": [{"type": "GameMenuManager", "fields": {"defaultMenu": "/A"}},
              {"type": "PanelChooser", "fields": {"switcher": ".", "choice": "/B"}}]})");
    engine.runFrame(0.016f);
    // B starts inactive in the scene, so being active means that the switcher opened it in place
    // of A.
    EXPECT_TRUE(engine.findObject("/B")->activeSelf());
    EXPECT_EQ(on<GameMenuManager>("/S").currentMenu.get(), &on<Menu>("/B"));
}

TEST_F(MenuTest, AnimatedPanelTakesInputOnlyWhileItsAnimatorRestsInOpen) {
    load(
        std::string(
            R"({"name": "Loading", "components": [{"type": "InputGroup"}, {"type": "Animator", "fields": )") +
        panelController + R"(}, {"type": "Menu1"}]})");
    Menu1& panel = on<Menu1>("/Loading");
    InputGroup& group = *panel.object().get<InputGroup>();
    engine.clock.setTimeScale(0.0f); // the panel's animator runs on unscaled time
    engine.runFrame(0.05f);
    EXPECT_FALSE(group.interactable);
    panel.setIsOpen(true);
    EXPECT_TRUE(panel.isOpen());
    // This frame and the next make 0.15 s, short of the 0.2 s the transition takes.
    engine.runFrame(0.1f);
    engine.runFrame(0.05f);
    EXPECT_FALSE(group.interactable) << "still opening";
    // Three more frames bring the total to 0.3 s, well past the end of the transition.
    for (int i = 0; i < 3; ++i)
        engine.runFrame(0.05f);
    EXPECT_TRUE(group.interactable);
    EXPECT_TRUE(group.blocksRaycasts);
    panel.setIsOpen(false);
    engine.runFrame(0.05f);
    // Until the transition is over the animator still counts as being in Open, so input stays on
    // 0.05 s into closing.
    EXPECT_TRUE(group.interactable) << "still closing";
    // Five more frames make 0.3 s of closing, enough to come to rest in Hidden.
    for (int i = 0; i < 5; ++i)
        engine.runFrame(0.05f);
    EXPECT_FALSE(group.interactable);
}

TEST(LoadingPercentage, ShowsTheProgressRoundedDown) {
    // 0.29f lies slightly below 0.29, so cutting the exact product with 100 would give 28, yet 29%
    // is wanted. 0.999 must stay at 99%, so that 100% is not shown early.
    const std::pair<float, const char*> cases[] = {{0.0f, "0%"},    {0.457f, "45%"}, {0.29f, "29%"},
                                                   {0.999f, "99%"}, {0.9f, "90%"},   {1.0f, "100%"}};
    for (const auto& [progress, shown] : cases)
        EXPECT_EQ(LoadingPercentage1::percentText(progress), shown);
}
