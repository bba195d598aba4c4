/*
 * Builds small scenes with one page scroller from JSON text and checks where pages are placed, how
 * drags, buttons and direct requests choose a page, and how the easing, indicator icons and tints
 * follow. A test fills in a Layout and hands it to the fixture, which installs the scene, runs one
 * frame and returns the scroller as a PageScroller, whichever kind it is. Choosing a page changes
 * the current page at once but only starts the movement, so frames must run before positions,
 * icons or tints are compared. Captured log lines stay until a test clears them.
 */
#include "frontend/ScrollSnapRect.h"
#include "frontend/ScrollSnapRecttanks.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvent.h"
#include "tests/support/TestEngine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// One scroller in a view `width` x `height` at the screen's centre, with `pages` pages, and optionally its
// two buttons and a row of indicator icons.
struct Layout {
    // The component type written into the scene, and so the rule by which pages are placed.
    const char* kind = "ScrollSnapRect";
    int pages = 3;
    // Width and height are given to the view and to every page alike, so one page fills the view.
    float width = 800.0f;
    float height = 200.0f;
    // Both flags go to the ScrollView. Exactly one should be set; the direction test sets both on
    // purpose.
    bool horizontal = true;
    bool vertical = false;
    // May lie past the last page; the scroller clamps it.
    int startingPage = 0;
    bool buttons = true;
    int icons = -1; // -1: as many as pages; 0: none
    // When false, the sprite for unselected pages is null and only the selected one is given.
    bool bothSprites = true;
    int iconWithoutImage = -1; // an icon that lacks its image
};

struct PageScrollerTest : ::testing::Test {
    TestEngine engine;

    // Replaces the engine's scene, so a scroller, button or icon taken from an earlier build must
    // be fetched again. The frame at the end lets the scroller set itself up before the test looks
    // at it.
    PageScroller& build(const Layout& l) {
        // In the format strings below doubled braces stand for single ones in the JSON, and each
        // item but the first puts a comma before itself.
        std::string pages, icons;
        for (int i = 0; i < l.pages; ++i)
            pages += fmt::format(R"({}{{"name": "P{}", "components": [{{"type": "RectTransform", "fields":
                {{"sizeDelta": [{}, {}]}}}}, {{"type": "Image"}}]}})",
                                 i ? "," : "", i, l.width, l.height);
        const int iconCount = l.icons < 0 ? l.pages : l.icons;
        for (int i = 0; i < iconCount; ++i)
            icons += fmt::format(R"({}{{"name": "I{}", "components": [{{"type": "RectTransform"}}{}]}})",
                                 i ? "," : "", i, i == l.iconWithoutImage ? "" : R"(, {"type": "Image"})");
        // Without buttons or icons the fields are left out altogether, so the scroller has no
        // reference to them, though the Prev, Next and Icons objects are still in the scene.
        const std::string fields = fmt::format(
            R"({{"startingPage": {}, "unselectedPage": {}, "selectedPage": "PageDotSelected"{}{}}})",
            l.startingPage, l.bothSprites ? "\"PageDot\"" : "null",
            l.buttons ? R"(, "prevButton": "/Canvas/Prev", "nextButton": "/Canvas/Next")" : "",
            iconCount ? R"(, "pageSelectionIcons": "/Canvas/Icons")" : "");
        // The container starts with size 0, so any size found later was set by the scroller.
        // Inertia is off, which keeps the view from coasting on its own after a drag.
        const std::string text =
            fmt::format(R"({{"objects": [{{"name": "Canvas", "components": [{{"type": "Canvas"}}],
          "children": [
            {{"name": "View", "components": [
               {{"type": "RectTransform", "fields": {{"sizeDelta": [{}, {}]}}}},
               {{"type": "ScrollView", "fields": {{"content": "./Container", "horizontal": {}, "vertical": {},
                                                  "movement": 0, "inertia": false}}}},
               {{"type": "{}", "fields": {}}}],
             "children": [{{"name": "Container", "components": [{{"type": "RectTransform",
                                                                  "fields": {{"sizeDelta": [0, 0]}}}}],
                           "children": [{}]}}]}},
            {{"name": "Prev", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}, {{"type": "Button"}}]}},
            {{"name": "Next", "components": [{{"type": "RectTransform"}}, {{"type": "Image"}}, {{"type": "Button"}}]}},
            {{"name": "Icons", "components": [{{"type": "RectTransform"}}], "children": [{}]}}]}}]}})",
                        l.width, l.height, l.horizontal, l.vertical, l.kind, fields, pages, icons);
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(text, "test.json", "Test", -1, &error);
        EXPECT_TRUE(scene) << error;
        engine.replaceScene(std::move(scene));
        engine.runFrame(TestEngine::frameTime);
        return *engine.findObject("/Canvas/View")->get<PageScroller>();
    }
    RectTransform& container() { return *engine.findObject("/Canvas/View/Container")->get<RectTransform>(); }
    Button& button(const char* name) {
        return *engine.findObject(std::string("/Canvas/") + name)->get<Button>();
    }
    // Null for the icon that was built without an image, so tests must not read that one.
    Image* icon(int i) { return engine.findObject(fmt::format("/Canvas/Icons/I{}", i))->get<Image>(); }
    // Returns every warning captured so far, in order, including those of earlier builds unless
    // the capture was cleared.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const LogLine& l : engine.log.lines())
            if (l.level == LogLine::Level::Warning) out.push_back(l.text);
        return out;
    }
    // A drag that moves the container by `push` toward the next page and lets go `held` seconds after the
    // container was first seen moving.
    void swipe(PageScroller& s, float push, float held) {
        // The event is left empty because the scroller is judged by how far the container moved,
        // which is done by hand below. The first onDrag comes before that move, so that the whole
        // push counts as part of the drag.
        const PointerEvent e;
        s.onDragStart(e);
        s.onDrag(e);
        // Later pages lie at smaller x, so a push toward the next page is subtracted.
        container().setAnchoredPosition(container().anchoredPosition - glm::vec2(push, 0.0f));
        // A single frame of this length makes the time between the start and the release exactly
        // `held`.
        engine.runFrame(held);
        s.onDrag(e);
        s.onDragEnd(e);
    }
};
} // namespace

TEST_F(PageScrollerTest, EachKindPlacesItsPagesByItsOwnRule) {
    struct Case {
        const char* kind;
        float width;
        int pages;
        float containerWidth;
        std::vector<float> positions;
    };
    // ScrollSnapRect makes the container one page narrower than its pages: 800 * 2 = 1600, and
    // page 0 is at half of that, 800. ScrollSnapRecttanks takes the full 2400 and starts a page
    // lower, at 1200 - 800 = 400. In both, each further page is one width less. In the last case
    // only the half is truncated: 801 / 2 gives 400, and 400 - 801 = -401.
    const Case cases[] = {
        {"ScrollSnapRect", 800.0f, 3, 1600.0f, {800.0f, 0.0f, -800.0f}},
        {"ScrollSnapRecttanks", 800.0f, 3, 2400.0f, {400.0f, -400.0f, -1200.0f}},
        {"ScrollSnapRect", 99.9f, 3, 198.0f, {99.0f, 0.0f, -99.0f}}, // the width counts as 99
        {"ScrollSnapRecttanks", 99.9f, 2, 198.0f, {0.0f, -99.0f}},
        {"ScrollSnapRect", 801.0f, 2, 801.0f, {400.0f, -401.0f}}, // halves truncate toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} x{} in {}", c.kind, c.pages, c.width));
        Layout l;
        l.kind = c.kind;
        l.width = c.width;
        l.pages = c.pages;
        PageScroller& s = build(l);
        ASSERT_EQ(s._pagePositions.size(), c.positions.size());
        EXPECT_EQ(container().sizeDelta, glm::vec2(c.containerWidth, 0.0f));
        // The upper limit of a fast swipe is one page width in whole units.
        EXPECT_EQ(s._fastSwipeThresholdMaxLimit, static_cast<int>(c.width));
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(s._pagePositions[i], glm::vec2(c.positions[i], 0.0f)) << i;
            // A page sits at the negative of the container position that shows it, so the two
            // cancel and the page is centred in the view.
            EXPECT_EQ(engine.findObject(fmt::format("/Canvas/View/Container/P{}", i))
                          ->get<RectTransform>()
                          ->anchoredPosition,
                      -s._pagePositions[i]);
        }
        EXPECT_EQ(container().anchoredPosition, s._pagePositions[0]);
    }
}

TEST_F(PageScrollerTest, AVerticalScrollerStacksItsPagesFromTheTop) {
    Layout l;
    l.horizontal = false;
    l.vertical = true;
    l.height = 300.0f;
    PageScroller& s = build(l);
    // Here the container is as long as all the pages, 3 * 300, even for ScrollSnapRect, which
    // leaves out one page when horizontal.
    EXPECT_EQ(container().sizeDelta, glm::vec2(0.0f, 900.0f));
    // The positions rise from page to page, the opposite of the horizontal order, because the
    // content moves up to show what is below.
    EXPECT_EQ(s._pagePositions, (std::vector<glm::vec2>{{0, -300}, {0, 0}, {0, 300}}));
    // Pushing the content up (toward the next page) turns a page on a quick swipe.
    const PointerEvent e;
    s.onDragStart(e);
    s.onDrag(e);
    container().setAnchoredPosition(container().anchoredPosition + glm::vec2(0.0f, 150.0f));
    engine.runFrame(0.1f);
    // No second onDrag is needed: the release itself measures the 150 units moved in 0.1 s.
    s.onDragEnd(e);
    EXPECT_EQ(s._currentPage, 1);
}

TEST_F(PageScrollerTest, ADragEndsOnAFastSwipeOrOnTheNearestPage) {
    struct Case {
        int from;
        float push; // toward the next page; negative toward the previous one
        float held;
        int to;
    };
    // Page 0 is at 800, page 1 at 0 and page 2 at -800. A push of 1300 from page 0 ends at -500,
    // which is 300 from page 2 and 500 from page 1. The slow push of 500 from page 1 ends at -500
    // too. The slow push of 150 ends at 650, still nearest to page 0.
    const Case cases[] = {
        {0, 150.0f, 0.2f, 1},                        // quick and far enough: one page on
        {0, 150.0f, 0.35f, 0},                       // too slow: the nearest page
        {0, 100.0f, 0.1f, 0},                        // exactly the threshold distance is not enough
        {0, 101.0f, 0.1f, 1},  {0, 799.0f, 0.1f, 1}, // just under a page
        {0, 1300.0f, 0.1f, 2}, // more than a page is no fast swipe: the nearest page, two on
        {1, -150.0f, 0.1f, 0}, // back one page
        {2, 150.0f, 0.1f, 2},  // nothing after the last page
        {0, -150.0f, 0.1f, 0}, // nothing before the first
        {1, 500.0f, 1.0f, 2},  // a slow drag past half a page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("from {} pushed {} for {} s", c.from, c.push, c.held));
        Layout l;
        l.startingPage = c.from;
        PageScroller& s = build(l);
        ASSERT_EQ(s._currentPage, c.from);
        swipe(s, c.push, c.held);
        EXPECT_EQ(s._currentPage, c.to);
        // The easing starts even if the page stays the same, since the container has to slide
        // back.
        EXPECT_TRUE(s._lerp);
        // A speed is put in by hand, so that the last check shows the scroller clearing it by the
        // time it has landed.
        engine.findObject("/Canvas/View")->get<ScrollView>()->velocity = {300.0f, 0.0f};
        engine.runSeconds(2.0f);
        EXPECT_FALSE(s._lerp);
        EXPECT_EQ(container().anchoredPosition, s._pagePositions[static_cast<std::size_t>(c.to)]);
        EXPECT_EQ(engine.findObject("/Canvas/View")->get<ScrollView>()->velocity, glm::vec2(0.0f));
    }
}

TEST_F(PageScrollerTest, TheEasingClosesBySpeedTimesFrameTimeAndLandsExactly) {
    PageScroller& s = build(Layout{});
    s.LerpToPage(1);
    engine.runFrame(1.0f / 60.0f); // a sixth of the way at 10 per second
    // 800 units to go, times 10 * 1/60, moves 133.3 and leaves the container at 666.7.
    EXPECT_NEAR(container().anchoredPosition.x, 800.0f - 800.0f / 6.0f, 1e-3f);
    EXPECT_TRUE(s._lerp);
    // A new target during an easing takes over from where the container is.
    s.LerpToPage(2);
    engine.runFrame(0.1f); // a frame of 0.1 s or more lands at once
    EXPECT_EQ(container().anchoredPosition, glm::vec2(-800.0f, 0.0f));
    EXPECT_FALSE(s._lerp);
    // A drag start stops an easing where it is.
    s.LerpToPage(0);
    engine.runFrame(1.0f / 60.0f);
    s.onDragStart(PointerEvent{});
    // Read after the drag start; ten more frames of easing would have moved it visibly.
    const glm::vec2 held = container().anchoredPosition;
    engine.runFrames(10);
    EXPECT_EQ(container().anchoredPosition, held);
}

TEST_F(PageScrollerTest, StepsToAPageByWorkingItsButtonsOnceAPage) {
    struct Case {
        int pages;
        int from;
        int to;
        int nextClicks;
        int prevClicks;
        int lands;
    };
    // The number of clicks is the distance asked for, not the distance possible: from 0 to 5 is
    // five clicks on Next, although page 2 is reached after two. From 3 to 1 is two clicks on
    // Prev.
    const Case cases[] = {
        {3, 0, 5, 5, 0, 2}, // every step is fired, clamped at the last page
        {4, 3, 1, 0, 2, 1},
        {4, 2, 2, 0, 0, 2},
        {3, 0, 2, 2, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} pages, {} to {}", c.pages, c.from, c.to));
        Layout l;
        l.pages = c.pages;
        l.startingPage = c.from;
        PageScroller& s = build(l);
        s.Take_input_from_Menu(c.to);
        // The clicks are all fired inside the call, before any frame runs. The counts start at 0
        // because each build makes new buttons.
        EXPECT_EQ(button("Next").clickCount(), static_cast<std::uint64_t>(c.nextClicks));
        EXPECT_EQ(button("Prev").clickCount(), static_cast<std::uint64_t>(c.prevClicks));
        EXPECT_EQ(s._currentPage, c.lands);
        engine.runSeconds(1.5f);
        EXPECT_EQ(container().anchoredPosition, s._pagePositions[static_cast<std::size_t>(c.lands)]);
    }
}

TEST_F(PageScrollerTest, StartsOnTheClampedStartingPageAndWithoutButtonsStepsStraightThere) {
    Layout l;
    l.startingPage = 9;
    l.buttons = false;
    PageScroller& s = build(l);
    EXPECT_EQ(s._currentPage, 2);
    // The starting page is shown at once, with no easing toward it.
    EXPECT_EQ(container().anchoredPosition, glm::vec2(-800.0f, 0.0f));
    // With no buttons to work, the request goes directly to the page asked for.
    s.Take_input_from_Menu(0);
    EXPECT_EQ(s._currentPage, 0);
    EXPECT_TRUE(s._lerp);
    // Three steps from page 0 with no frame between them: 1, 2, and 2 again at the end.
    s.NextScreen();
    s.NextScreen();
    s.NextScreen();
    EXPECT_EQ(s._currentPage, 2);
}

TEST_F(PageScrollerTest, AScrollerWithoutPagesWarnsAndStaysIdle) {
    Layout l;
    l.pages = 0;
    l.icons = 0;
    PageScroller& s = build(l);
    EXPECT_FALSE(s.ready());
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(warnings()[0], "/Canvas/View: the page scroller has no pages to show; it stays idle");
    // Each way into the scroller must do nothing here, as there is no page position to look up.
    s.Take_input_from_Menu(3);
    s.LerpToPage(1);
    button("Next").click();
    s.onDragStart(PointerEvent{});
    s.onDrag(PointerEvent{});
    s.onDragEnd(PointerEvent{});
    engine.runFrames(3);
    EXPECT_EQ(s._currentPage, 0);
    EXPECT_FALSE(s._lerp);
}

TEST_F(PageScrollerTest, IndicatorsFollowTheNearestPageOrStayOffWithAReason) {
    {
        PageScroller& s = build(Layout{});
        EXPECT_TRUE(s._showPageSelection);
        EXPECT_EQ(icon(0)->sprite.name(), "PageDotSelected");
        EXPECT_EQ(icon(0)->rectTransform()->size(), glm::vec2(32.0f, 32.0f)); // the sprite's own size
        // An icon gets the unselected sprite only when its page is left, so one that was never
        // current still has none.
        EXPECT_EQ(icon(1)->sprite.name(), "");
        s.LerpToPage(2);
        engine.runSeconds(1.0f);
        EXPECT_EQ(icon(0)->sprite.name(), "PageDot");
        EXPECT_EQ(icon(0)->rectTransform()->size(), glm::vec2(24.0f, 24.0f));
        EXPECT_EQ(icon(2)->sprite.name(), "PageDotSelected");
        EXPECT_EQ(s._previousPageSelectionIndex, 2);
        EXPECT_TRUE(warnings().empty());
    }
    struct Case {
        int icons;
        bool bothSprites;
        int iconWithoutImage;
        bool shown;
        std::string warning;
    };
    // A missing sprite turns the indicators off silently, a wrong number of icons turns them off
    // with a warning, and a single icon without an image only costs that icon its mark.
    const Case cases[] = {
        {3, false, -1, false, ""},
        {2, true, -1, false, "Different count of pages and selection icons - will not show page selection"},
        {3, true, 1, true, "Page selection icon at position 1 is missing Image component"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        // The warnings are compared as a whole list, so those of the case before must not be left
        // in it.
        engine.log.clearCapture();
        Layout l;
        l.icons = c.icons;
        l.bothSprites = c.bothSprites;
        l.iconWithoutImage = c.iconWithoutImage;
        PageScroller& s = build(l);
        EXPECT_EQ(s._showPageSelection, c.shown);
        EXPECT_EQ(warnings(),
                  c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
        // Page 1 is chosen because in the last case its icon is the one without an image.
        s.LerpToPage(1);
        engine.runSeconds(1.0f); // an icon without an image is passed over
        if (!c.shown) {
            EXPECT_EQ(icon(0)->sprite.name(), "");
        }
    }
}

TEST_F(PageScrollerTest, ADirectionThatIsNotOneAxisWarnsAndScrollsHorizontally) {
    Layout l;
    // Horizontal is already true by default, so this sets both directions.
    l.vertical = true;
    PageScroller& s = build(l);
    EXPECT_TRUE(s._horizontal);
    EXPECT_EQ(warnings(),
              std::vector<std::string>{
                  "Confusing setting of horizontal/vertical direction. Default set to horizontal."});
}

TEST_F(PageScrollerTest, TheVehicleScrollerTintsTheCurrentPageAfterEachChangeAndLogsTheOldIndicator) {
    PageScroller& s = build(Layout{});
    // Looks the page up again on every call, so it gives the colour at that moment.
    const auto tint = [&](int i) {
        return engine.findObject(fmt::format("/Canvas/View/Container/P{}", i))->get<Image>()->color;
    };
    EXPECT_EQ(tint(0), ScrollSnapRect::currentTint);
    EXPECT_EQ(tint(1), ScrollSnapRect::otherTint);
    // Leaves the log empty, so that its first line below comes from the page change.
    engine.log.clearCapture();
    s.NextScreen();
    EXPECT_EQ(tint(0), ScrollSnapRect::currentTint); // the refresh comes with the next frame
    engine.runSeconds(1.0f);
    EXPECT_EQ(tint(0), ScrollSnapRect::otherTint);
    EXPECT_EQ(tint(1), ScrollSnapRect::currentTint);
    ASSERT_FALSE(engine.log.lines().empty());
    // The index of the indicator being left, page 0, and not of the one now selected.
    EXPECT_EQ(engine.log.lines().front().text, "0");
}

TEST_F(PageScrollerTest, TheLevelScrollerSaysStartAndHighlightsItsNextButton) {
    Layout l;
    l.kind = "ScrollSnapRecttanks";
    build(l);
    // The capture is not cleared after the build, as the line is logged while the scroller starts.
    ASSERT_FALSE(engine.log.lines().empty());
    EXPECT_EQ(engine.log.lines().front().text, "start");
    EXPECT_TRUE(button("Next").highlighted());
    EXPECT_FALSE(button("Prev").highlighted());
    // The instance is looked up per engine and must be the scroller in the scene just built.
    EXPECT_EQ(ScrollSnapRecttanks::instance_of_level_Selection(engine).get(),
              engine.findObject("/Canvas/View")->get<ScrollSnapRecttanks>());
}
