#include "tests/ui/UiFixture.h"

#include "platform/ui/PointerEvent.h"
#include "platform/ui/ScrollView.h"

namespace {
// Hears the drag events on the scroll view's own object, as a page snapper does.
struct DragJournal : Behaviour {
    std::vector<std::string> events;
    void onDragStart(const PointerEvent&) override { events.push_back("start"); }
    void onDrag(const PointerEvent&) override { events.push_back("drag"); }
    void onDragEnd(const PointerEvent&) override { events.push_back("end"); }
};

// A view 800 x 400 at the screen centre, with a row of three pages of 800 each and a button on the first.
struct ScrollViewTest : UiFixture {
    RectTransform& view = widget("View", nullptr, {0, 0}, {800, 400});
    RectTransform& pages = widget("Pages", &view.object(), {0, 0}, {2400, 400});
    ScrollView& scroll = makeScroll();
    Button& page0 = button("Page0", {0, 0}, {800, 400}, &pages.object());

    ScrollView& makeScroll() {
        view.object().add<Image>();
        pages.setAnchors({0, 0.5f}, {0, 0.5f});
        pages.setPivot({0, 0.5f});
        ScrollView& s = view.object().add<ScrollView>();
        s.content = pages;
        s.vertical = false;
        return s;
    }
    void releaseAndWait(glm::vec2 at, int waitFrames) {
        fingers.up(at);
        frames(waitFrames);
    }
};
} // namespace

TEST_F(ScrollViewTest, DragMovesTheContentAlongItsAxisAndTakesThePressFromTheButton) {
    DragJournal& journal = view.object().add<DragJournal>();
    scroll.inertia = false;
    drag({640, 360}, {440, 300}, 10);
    EXPECT_VEC2_NEAR(pages.anchoredPosition, glm::vec2(-200, 0), 1e-3f);
    EXPECT_VEC2_NEAR(xy(page0.transform().position()), glm::vec2(40, 160), 1e-3f);
    EXPECT_EQ(page0.clickCount(), 0u);
    ASSERT_GE(journal.events.size(), 3u);
    EXPECT_EQ(journal.events.front(), "start");
    EXPECT_EQ(journal.events.back(), "end");

    // A wobble below the drag threshold is still a tap on the page's button.
    drag({640, 360}, {645, 363}, 3);
    EXPECT_EQ(page0.clickCount(), 1u);
    EXPECT_VEC2_NEAR(pages.anchoredPosition, glm::vec2(-200, 0), 1e-3f);
}

TEST_F(ScrollViewTest, ContentGlidesAfterReleaseAndSlowsToAStop) {
    fingers.down({640, 360});
    frame();
    for (int i = 1; i <= 6; ++i) {
        fingers.move({640.0f - 30.0f * static_cast<float>(i), 360});
        frame();
    }
    EXPECT_NEAR(scroll.velocity.x, -30.0f * 60.0f, 600.0f); // about the finger's speed
    EXPECT_EQ(scroll.velocity.y, 0.0f);
    releaseAndWait({460, 360}, 1);
    const float atRelease = pages.anchoredPosition.x;
    frames(30);
    EXPECT_LT(pages.anchoredPosition.x, atRelease - 100.0f);
    frames(600);
    EXPECT_EQ(scroll.velocity.x, 0.0f);
    const float rest = pages.anchoredPosition.x;
    frame();
    EXPECT_EQ(pages.anchoredPosition.x, rest);

    // Code that sets the velocity to zero stops the glide at once; frozen time doesn't stop scrolling.
    engine.clock.setTimeScale(0.0f);
    drag({640, 360}, {340, 360}, 5);
    const float moved = pages.anchoredPosition.x;
    EXPECT_NEAR(moved, rest - 300.0f, 1e-3f);
    frame();
    EXPECT_LT(pages.anchoredPosition.x, moved);
    scroll.velocity = {0, 0};
    const float stopped = pages.anchoredPosition.x;
    frames(5);
    EXPECT_EQ(pages.anchoredPosition.x, stopped);
}

TEST_F(ScrollViewTest, ElasticContentResistsPastTheEdgeAndSpringsBack) {
    scroll.movement = ScrollView::Movement::Elastic;
    // The content's left edge starts at the view's left edge: dragging right pulls it past that edge.
    fingers.down({640, 360});
    frame();
    fingers.move({1040, 360});
    frame();
    const float pulled = pages.anchoredPosition.x;
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 400.0f);
    EXPECT_GT(scroll.outOfBounds().x, -400.0f);
    releaseAndWait({1040, 360}, 120);
    EXPECT_NEAR(pages.anchoredPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(scroll.outOfBounds().x, 0.0f, 1e-3f);

    scroll.movement = ScrollView::Movement::Clamped;
    drag({640, 360}, {1040, 360}, 4);
    EXPECT_NEAR(pages.anchoredPosition.x, 0.0f, 1e-3f);
    drag({640, 360}, {-2000, 360}, 8); // far beyond the last page: stops with the last page in view
    EXPECT_NEAR(pages.anchoredPosition.x, -1600.0f, 1e-3f);
}

TEST_F(ScrollViewTest, DragOnAScaledViewMovesContentInViewUnits) {
    view.transform().setLocalScale({2, 2, 1});
    scroll.inertia = false;
    drag({640, 360}, {440, 360}, 4);
    EXPECT_NEAR(pages.anchoredPosition.x, -100.0f, 1e-3f);
}
