// PageScroller: the snapping page scroller that the hub's two screens share; ScrollSnapRect (the vehicle
// pages) and ScrollSnapRecttanks (the level pages) are its two kinds.
//
// It sits on an object with a ScrollView and a RectTransform (the visible view); the scroll view's content
// is the container, whose children are pages of equal size in a row (or a column). While a finger drags,
// the scroll view moves the container; the scroller only decides where it comes to rest: it eases onto the
// nearest page, turns exactly one page on a fast swipe, moves one page per press of its next and previous
// buttons, keeps the page indicator icons up to date, and after every change of page runs the page refresh
// of its kind over every page.
//
// Layout the placement rules expect: the container anchored and pivoted at the view's centre, every page
// anchored and pivoted at the container's centre; the scroll view unrestricted. Then container position
// `_pagePositions[i]` puts page i in the middle of the view.
//
// A scroller without pages (or without a scroll view and its content) writes a warning and stays idle.
#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Sprite.h"

class PageScroller : public Behaviour {
public:
    // ---- Set by the scene ----
    int startingPage = 0;
    /** Seconds: a drag shorter than this may count as a fast swipe. */
    float fastSwipeThresholdTime = 0.3f;
    /** Container units: a fast swipe moves the container further than this. */
    int fastSwipeThresholdDistance = 100;
    /** Per second: how quickly the container eases onto a page. */
    float decelerationRate = 10.0f;
    Ref<SceneObject> prevButton;
    Ref<SceneObject> nextButton;
    /** Faces of the indicator icons; the indicators are shown only when both are given. */
    Sprite unselectedPage;
    Sprite selectedPage;
    /** Parent of the indicator icons, one image per page in page order. */
    Ref<SceneObject> pageSelectionIcons;

    // ---- Own state ----
    Ref<ScrollView> _scrollRectComponent;
    Ref<RectTransform> _scrollRectRect;
    Ref<RectTransform> _container;
    bool _horizontal = true;
    int _pageCount = 0;
    /** The current page, 0-based; it changes when a page is asked for, before the container has moved. */
    int _currentPage = 0;
    std::vector<glm::vec2> _pagePositions;
    bool _lerp = false;
    glm::vec2 _lerpTo{0.0f};
    bool _dragging = false;
    float _timeStamp = 0.0f;
    glm::vec2 _startPosition{0.0f};
    int _fastSwipeThresholdMaxLimit = 0;
    bool _showPageSelection = false;
    int _previousPageSelectionIndex = -1;
    std::vector<Ref<Image>> _pageSelectionImages;
    /** A refresh of the current page is pending for the next frame. */
    bool temp_curret_bool = false;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;
    void onDragStart(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;

    /** Steps to page `i` by working the next and previous buttons, one click per page. */
    void Take_input_from_Menu(int i);

    void SetPagePositions();
    void SetPage(int page);
    void LerpToPage(int page);
    void NextScreen() { LerpToPage(_currentPage + 1); }
    void PreviousScreen() { LerpToPage(_currentPage - 1); }
    int GetNearestPage() const;
    void InitPageSelection();
    void SetPageSelection(int page);

    /** False for a scroller that found no pages at set-up: it does nothing at all. */
    bool ready() const { return ready_; }

protected:
    /** Container width for `pages` pages `width` wide, when horizontal. */
    virtual int containerWidth(int pages, int width) const = 0;
    /** Anchored x of page `i` in a container `containerWidth` wide, when horizontal. */
    virtual int pageX(int i, int width, int containerWidth) const = 0;
    /** The page refresh of page `k`, run for every page after a change of page. */
    virtual void refreshPage(int k) = 0;
    /** Called when an indicator is about to change from `previous` to another page. */
    virtual void indicatorChanging(int /*previous*/) {}
    virtual void beforeSetUp() {}
    virtual void afterSetUp() {}

private:
    glm::vec2 containerPosition() const;
    void setContainerPosition(glm::vec2 p);
    static void fire(const Ref<SceneObject>& button);

    bool ready_ = false;
};
