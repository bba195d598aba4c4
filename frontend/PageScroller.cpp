/*
 * Keeps a scroll view's container resting on one page at a time. onStart works out one container
 * position per child page; buttons, drags and menu requests then lead to LerpToPage, which picks
 * the target, and onFrame moves the container there. _currentPage names the page asked for, while
 * the indicator follows the page nearest to the container during a move, so the two can differ for
 * a while. The derived kinds supply the horizontal layout and the page refresh.
 */
#include "frontend/PageScroller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

void PageScroller::describe(Describer& d) {
    d.field("startingPage", startingPage);
    d.field("fastSwipeThresholdTime", fastSwipeThresholdTime);
    d.field("fastSwipeThresholdDistance", fastSwipeThresholdDistance);
    d.field("decelerationRate", decelerationRate);
    d.field("prevButton", prevButton);
    d.field("nextButton", nextButton);
    d.field("unselectedPage", unselectedPage);
    d.field("selectedPage", selectedPage);
    d.field("pageSelectionIcons", pageSelectionIcons);
    d.field("_currentPage", _currentPage);
    d.field("_pageCount", _pageCount);
    d.field("_lerp", _lerp);
    d.field("_lerpTo", _lerpTo);
    d.field("_showPageSelection", _showPageSelection);
    d.operation("Take_input_from_Menu", &PageScroller::Take_input_from_Menu);
    d.operation("NextScreen", &PageScroller::NextScreen);
    d.operation("PreviousScreen", &PageScroller::PreviousScreen);
}

glm::vec2 PageScroller::containerPosition() const {
    return _container ? _container->anchoredPosition : glm::vec2(0.0f);
}

void PageScroller::setContainerPosition(glm::vec2 p) {
    if (_container) _container->setAnchoredPosition(p);
}

void PageScroller::onStart() {
    beforeSetUp();
    _scrollRectComponent = object().get<ScrollView>();
    _scrollRectRect = object().get<RectTransform>();
    _container = _scrollRectComponent ? _scrollRectComponent->content : Ref<RectTransform>();
    _pageCount = _container ? static_cast<int>(_container->object().childCount()) : 0;
    if (!_scrollRectComponent || !_scrollRectRect || !_container || _pageCount == 0) {
        logWarning(object().path() + ": the page scroller has no pages to show; it stays idle");
        return;
    }
    // Set before the calls below, because SetPagePositions and SetPage return at once while it is
    // false. It also guarantees at least one page, which the clamps to _pageCount - 1 rely on.
    ready_ = true;

    const bool h = _scrollRectComponent->horizontal, v = _scrollRectComponent->vertical;
    // Exactly one direction must be on; both or neither falls back to horizontal with a warning.
    if (h != v) {
        _horizontal = h;
    } else {
        logWarning("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
        _horizontal = true;
    }
    _lerp = false;
    // SetPage doesn't ask for a page refresh, so the first one is requested here.
    temp_curret_bool = true;
    SetPagePositions();
    SetPage(startingPage);
    InitPageSelection();
    if (_showPageSelection) SetPageSelection(_currentPage);
    // These listeners are what makes Take_input_from_Menu work, since it moves by clicking the
    // same buttons.
    if (nextButton)
        if (Button* b = nextButton->get<Button>()) b->onClick.addListener([this] { NextScreen(); });
    if (prevButton)
        if (Button* b = prevButton->get<Button>()) b->onClick.addListener([this] { PreviousScreen(); });
    afterSetUp();
}

void PageScroller::SetPagePositions() {
    if (!ready_) return;
    const int n = _pageCount;
    const glm::vec2 viewSize = _scrollRectRect->size();
    // Emptied first, so that a repeated call replaces the positions instead of adding to them.
    _pagePositions.clear();
    if (_horizontal) {
        const int w = static_cast<int>(viewSize.x);
        // One view width is the upper limit of a fast swipe; a longer drag settles on the nearest
        // page.
        _fastSwipeThresholdMaxLimit = w;
        const int W = containerWidth(n, w);
        _container->setSizeDelta({static_cast<float>(W), 0.0f});
        for (int i = 0; i < n; ++i) {
            const glm::vec2 placed(static_cast<float>(pageX(i, w, W)), 0.0f);
            if (RectTransform* page =
                    _container->object().child(static_cast<std::size_t>(i))->get<RectTransform>())
                page->setAnchoredPosition(placed);
            _pagePositions.push_back(-placed);
        }
    } else {
        const int h = static_cast<int>(viewSize.y);
        _fastSwipeThresholdMaxLimit = h;
        const int H = n * h;
        _container->setSizeDelta({0.0f, static_cast<float>(H)});
        for (int i = 0; i < n; ++i) {
            // With 3 pages 400 high, H is 1200 and the pages sit at y 400, 0 and -400. The
            // container positions are the negatives, -400, 0 and 400, since moving the container
            // by the opposite amount centres the page.
            const glm::vec2 placed(0.0f, static_cast<float>(H / 2 - h / 2 - i * h));
            if (RectTransform* page =
                    _container->object().child(static_cast<std::size_t>(i))->get<RectTransform>())
                page->setAnchoredPosition(placed);
            _pagePositions.push_back(-placed);
        }
    }
}

// Jumps to the page without easing. Numbers outside the range end on the first or last page.
void PageScroller::SetPage(int page) {
    if (!ready_) return;
    page = std::clamp(page, 0, _pageCount - 1);
    setContainerPosition(_pagePositions[static_cast<std::size_t>(page)]);
    _currentPage = page;
}

void PageScroller::LerpToPage(int page) {
    if (!ready_) return;
    temp_curret_bool = true;
    page = std::clamp(page, 0, _pageCount - 1);
    _lerpTo = _pagePositions[static_cast<std::size_t>(page)];
    // Changed at once rather than on arrival, so several clicks in a row each count from the page
    // the last one asked for.
    _currentPage = page;
    _lerp = true;
}

void PageScroller::onFrame() {
    if (!ready_) return;
    if (temp_curret_bool) {
        const int pages = static_cast<int>(_container->object().childCount());
        for (int k = 0; k < pages; ++k)
            refreshPage(k);
        temp_curret_bool = false;
    }
    if (_lerp) {
        // At rate 10 and a frame of 0.016 s, t is 0.16, so a gap of 800 shrinks to 672. The cap at
        // 1 keeps a long frame from overshooting: 0.2 s would give 2.
        const float t = std::min(decelerationRate * time().deltaTime(), 1.0f);
        const glm::vec2 from = containerPosition();
        const glm::vec2 now = from + (_lerpTo - from) * t;
        setContainerPosition(now);
        const glm::vec2 gap = now - _lerpTo;
        // Compares squares: 0.25 means closer than half a unit. Easing by fractions would
        // otherwise creep on, so the container is put exactly on the target.
        if (gap.x * gap.x + gap.y * gap.y < 0.25f) {
            setContainerPosition(_lerpTo);
            _lerp = false;
            // Clears leftover scroll speed that could carry the container off the page again.
            _scrollRectComponent->velocity = {0.0f, 0.0f};
        }
        if (_showPageSelection) SetPageSelection(GetNearestPage());
    }
}

// Stops the easing so it doesn't pull against the finger, and makes the next onDrag record a new
// start.
void PageScroller::onDragStart(const PointerEvent&) {
    _dragging = false;
    _lerp = false;
}

void PageScroller::onDrag(const PointerEvent&) {
    if (!ready_) return;
    if (!_dragging) {
        _dragging = true;
        // Unscaled time keeps swipes measurable when the game's time scale is 0.
        _timeStamp = static_cast<float>(time().unscaledTime());
        _startPosition = containerPosition();
    } else if (_showPageSelection) {
        SetPageSelection(GetNearestPage());
    }
}

void PageScroller::onDragEnd(const PointerEvent&) {
    if (!ready_) return;
    const glm::vec2 at = containerPosition();
    // Positive: the content was pushed toward the next page.
    const float d = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
    const float held = static_cast<float>(time().unscaledTime()) - _timeStamp;
    const float distance = std::fabs(d);
    // With the default thresholds and a view 800 wide, 150 units in 0.2 s turn one page, while 90
    // units in 0.2 s go to the nearest page. The step counts from _currentPage, which the drag
    // itself doesn't change.
    const bool fastSwipe = held < fastSwipeThresholdTime &&
                           distance > static_cast<float>(fastSwipeThresholdDistance) &&
                           distance < static_cast<float>(_fastSwipeThresholdMaxLimit);
    if (fastSwipe)
        LerpToPage(d > 0.0f ? _currentPage + 1 : _currentPage - 1);
    else
        LerpToPage(GetNearestPage());
    _dragging = false;
}

int PageScroller::GetNearestPage() const {
    const glm::vec2 at = containerPosition();
    int best = _currentPage;
    float least = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < _pagePositions.size(); ++i) {
        const glm::vec2 gap = at - _pagePositions[i];
        const float squared = gap.x * gap.x + gap.y * gap.y;
        // The strict comparison gives a tie to the lower page; without positions the current page
        // is returned.
        if (squared < least) {
            least = squared;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void PageScroller::InitPageSelection() {
    _showPageSelection = static_cast<bool>(unselectedPage) && static_cast<bool>(selectedPage);
    if (!_showPageSelection) return;
    if (pageSelectionIcons && static_cast<int>(pageSelectionIcons->childCount()) == _pageCount) {
        _previousPageSelectionIndex = -1;
        _pageSelectionImages.clear();
        for (std::size_t i = 0; i < pageSelectionIcons->childCount(); ++i) {
            Image* image = pageSelectionIcons->child(i)->get<Image>();
            if (!image)
                logWarning("Page selection icon at position " + std::to_string(i) +
                           " is missing Image component");
            // An icon without an Image is stored as an empty entry, so that index i still belongs
            // to page i.
            _pageSelectionImages.push_back(Ref<Image>(image));
        }
    } else {
        logWarning("Different count of pages and selection icons - will not show page selection");
        _showPageSelection = false;
    }
}

void PageScroller::SetPageSelection(int page) {
    // Called on each frame of a move, so an unchanged page returns before any sprite is touched.
    if (!_showPageSelection || page == _previousPageSelectionIndex) return;
    const auto face = [this](int i, const Sprite& sprite) {
        if (i < 0 || i >= static_cast<int>(_pageSelectionImages.size())) return;
        if (Image* icon = _pageSelectionImages[static_cast<std::size_t>(i)].get()) {
            icon->sprite = sprite;
            icon->setNativeSize();
        }
    };
    // Runs before the faces change and receives -1 the first time, when no icon has been selected
    // yet.
    indicatorChanging(_previousPageSelectionIndex);
    if (_previousPageSelectionIndex >= 0) face(_previousPageSelectionIndex, unselectedPage);
    face(page, selectedPage);
    _previousPageSelectionIndex = page;
}

void PageScroller::fire(const Ref<SceneObject>& button) {
    if (Button* b = button ? button->get<Button>() : nullptr) b->click();
}

void PageScroller::Take_input_from_Menu(int i) {
    if (!ready_) return;
    Button* next = nextButton ? nextButton->get<Button>() : nullptr;
    Button* prev = prevButton ? prevButton->get<Button>() : nullptr;
    if (!next || !prev) {
        // Without its two buttons the scroller steps straight to the page.
        LerpToPage(i);
        return;
    }
    int j = _currentPage;
    if (j < i) {
        // The number of clicks is fixed beforehand: from page 1 to 4 it is 3. A target past the
        // end still finishes, as LerpToPage clamps the surplus steps to the last page.
        for (int k = 0; k < i - j; ++k)
            fire(nextButton);
        j = _currentPage;
    }
    // Counts down its own j instead of reading the page again, so the loop ends even if a click
    // doesn't move the page.
    while (j > i) {
        fire(prevButton);
        --j;
    }
}
