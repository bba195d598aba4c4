// RectTransform: the rectangle of a widget, laid out inside its parent's rectangle.
//
// Anchors (anchorMin, anchorMax: fractions of the parent rectangle) mark a reference area in the parent;
// the widget's size is that area's size plus `sizeDelta`, and its pivot (a fraction of its own rectangle)
// sits at `anchoredPosition` from the point of the reference area at the same fraction. Rotation (about
// the axis into the screen, positive counter-clockwise as the player sees it) and scale are the object's
// own Transform. Layout writes the Transform's local position, so on the screen overlay (a Canvas at a
// scene root) `transform.position()` of a widget is its pivot's point on screen in pixels, origin at the
// lower-left corner, Y up.
//
//     auto& icon = engine.createObject("Icon", &map).add<RectTransform>();
//     icon.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
//     icon.setSizeDelta({32, 32});
//     icon.setAnchoredPosition({100, -50});          // takes effect at once
//     icon.transform().setLocalEulerAngles({0, 0, -90}); // turned clockwise on screen
//     glm::vec2 local;
//     if (screenPointToLocalPoint(viewArea, {x, y}, nullptr, local)) ...   // overlay: no camera
//
// The setters lay out at once (the widget, and its subtree when its size can change). Fields written
// directly (scene files, the runner's `set`) are picked up by the widget layer's layout pass at the input
// step of the next frame. A change of the Transform's local position by code is taken back into
// `anchoredPosition` by that pass. A rectangle whose parent has no RectTransform (a Canvas, a widget
// placed in the world) leaves its Transform where it is. The pass lays out only what changed: a widget
// whose fields, Transform or parent are not as its last layout left them, and below it what its new size
// moves; the others cost a comparison.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"
#include "platform/render/Camera.h"
#include "platform/ui/Rect.h"

class RectTransform : public Behaviour {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    void describe(Describer& d) override;
    void onCreate() override;
    void onEnable() override;
    void onDestroy() override;

    // ---- Setters that lay out at once ----
    void setAnchoredPosition(glm::vec2 p);
    void setSizeDelta(glm::vec2 s);
    void setAnchors(glm::vec2 min, glm::vec2 max);
    void setPivot(glm::vec2 p);
    /** Sets sizeDelta so that the rectangle gets `size` in its parent as it is now. */
    void setSize(glm::vec2 size);

    // ---- Geometry ----
    /** The rectangle in the widget's own space: the pivot at the origin. */
    Rect rect() const;
    glm::vec2 size() const { return rect().size; }
    /** The rectangle this one would have inside a parent rectangle `parent`. */
    Rect rectWithin(const Rect& parent) const;
    /** The parent object's rectangle, or nullptr. */
    RectTransform* parentRect() const;
    /** World positions of the corners: lower-left, upper-left, upper-right, lower-right. */
    void worldCorners(glm::vec3 (&out)[4]) const;

    /** Lays out this widget and, when `subtree`, every active widget below it. */
    void layout(bool subtree = true);

    // ---- Used by the widget layer's layout pass ----
    /**
     * Places the widget in its parent's rectangle `parent` (nullptr: the parent has none), adopting a move of
     * its Transform by code first; returns its own rectangle.
     */
    Rect layoutWithin(const Rect* parent);
    /** True when the fields, the Transform or the parent are not as the last layout left them. */
    bool needsLayout() const;
    /** The layout pass's step for a widget that needs it: placed in its parent, and below it what moved. */
    void layoutChanged();

private:
    friend class Ui;

    Rect place(const Rect* parent, bool adoptTransformMove);
    /** Notes what a layout was made from; returns `own`. */
    Rect recordLayout(const Rect& own);
    void layoutChildren(const Rect& own);
    /** Places the RectTransform children in `own` again, and theirs where their size changed. */
    void layoutChildrenChanged(const Rect& own);

    glm::vec3 written_{0.0f};     // local position the last layout wrote
    unsigned writtenVersion_ = 0; // the Transform's version right after that write
    bool placed_ = false;

    // What the last layout was made from, and what it gave.
    bool laidOut_ = false;
    glm::vec2 laidAnchorMin_{0.0f}, laidAnchorMax_{0.0f}, laidPivot_{0.0f}, laidPosition_{0.0f},
        laidSizeDelta_{0.0f};
    const SceneObject* laidParent_ = nullptr;
    Rect laidRect_{};
    std::size_t uiIndex_ = ~std::size_t(0); // place in the widget layer's list
};

/**
 * Converts a screen point (pixels, origin lower-left) into a point in `rect`'s own space, on the plane of
 * the rectangle. Without a camera (the screen overlay) the point is taken straight into the screen; with one,
 * along the camera's ray through the point. False when the plane is edge-on to that line (or the widget is
 * scaled to nothing) or, with a camera, lies behind it; `out` is then unchanged.
 */
bool screenPointToLocalPoint(const RectTransform& rect, glm::vec2 screen, const Camera* camera,
                             glm::vec2& out);

/**
 * The same on a plane given by a world matrix (the local X and Y axes span the plane): solves
 * ray.origin + t * ray.direction = world * (x, y, 0). With `wholeLine` t may be negative.
 */
bool rayToPlanePoint(const glm::mat4& world, const Ray& ray, bool wholeLine, glm::vec2& out);
