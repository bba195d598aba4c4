/*
 * Runs short scenario scripts against a live canvas and checks both their effect on the widgets
 * and the messages they leave on failure. A script goes through the runner into the same engine
 * that holds the widgets, so its presses and drags show up as click counts and content positions.
 * Errors collect in one stream shared by the runs of a test, which is emptied before a new message
 * is looked for.
 */
#include "tests/ui/UiFixture.h"

#include <sstream>

#include "platform/scenario/ScenarioRunner.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/ScrollView.h"

// Three buttons in a row at the bottom of the screen, a panel covering the right one, and a scroll view.
struct UiCommandsTest : UiFixture {
    ScenarioRunner runner{engine};
    std::ostringstream err;
    Button& buy = button("Buy", {0, 0}, {100, 100});
    Button& hidden = button("Hidden", {200, 0}, {100, 100});
    Button& covered = button("Covered", {400, 0}, {100, 100});
    // Anchored and pivoted at the lower left, it spans x from 350 to 650, so the centre of Covered
    // at (450, 50) lies under it.
    RectTransform& overlay = widget("Overlay", nullptr, {350, 0}, {300, 300}, {0, 0}, {0, 0});

    UiCommandsTest() {
        hidden.object().setActive(false);
        overlay.object().add<Image>();
    }
    int run(const std::string& script) { return runner.runText(script, "ui.scn", err); }
};

TEST_F(UiCommandsTest, PressTapsTheButtonsCentreThroughTheRealHitTest) {
    // Buy's centre is (50, 50), so the press and the plain tap land on the same point and count
    // two clicks.
    EXPECT_EQ(run("press Buy\ntap 50 50\n"), ScenarioRunner::passed) << err.str();
    EXPECT_EQ(buy.clickCount(), 2u);

    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"press /Canvas/Hidden", "ui.scn:1: expected /Canvas/Hidden to take a tap, got an inactive button"},
        {"press Covered",
         "ui.scn:1: expected Covered to take a tap, got a tap on /Canvas/Overlay (takes no taps) at "
         "(450, 50)"},
        {"press Overlay", "ui.scn:1: expected Overlay to take a tap, got an object without a Button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        err.str("");
        EXPECT_EQ(run(c.script), ScenarioRunner::failed);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }

    // Behind a group that lets taps through, the covered button takes the press.
    overlay.object().add<InputGroup>().blocksRaycasts = false;
    EXPECT_EQ(run("press Covered"), ScenarioRunner::passed) << err.str();
    // One click in all: the press refused earlier left none behind.
    EXPECT_EQ(covered.clickCount(), 1u);
    // The group sits on the button itself this time, and the press is refused although nothing
    // covers it any more.
    covered.object().add<InputGroup>().interactable = false;
    err.str("");
    EXPECT_EQ(run("press Covered"), ScenarioRunner::failed);
    EXPECT_NE(err.str().find("under an input group that is not interactable"), std::string::npos)
        << err.str();
}

TEST_F(UiCommandsTest, DragMovesAScrollViewsContentByTheFingersPathOverTheGivenTime) {
    RectTransform& view = widget("View", nullptr, {0, 100}, {800, 400});
    view.object().add<Image>();
    RectTransform& pages = widget("Pages", &view.object(), {0, 0}, {2400, 400});
    ScrollView& scroll = view.object().add<ScrollView>();
    scroll.content = pages;
    scroll.vertical = false;
    // Without this the content could glide on after the release and miss the exact distance
    // checked below.
    scroll.inertia = false;
    const std::int64_t before = runner.framesRun();
    EXPECT_EQ(run("drag 640 460 490 400 0.2\n"), ScenarioRunner::passed) << err.str();
    // Twelve moves in 0.2 seconds means 60 frames a second.
    EXPECT_EQ(runner.framesRun() - before, 14); // down, twelve moves, up
    // 490 - 640 = -150. The finger also drops by 60, which must not show, as vertical scrolling is
    // off.
    EXPECT_NEAR(pages.anchoredPosition.x, -150.0f, 1e-3f);
    EXPECT_EQ(pages.anchoredPosition.y, 0.0f);
}
