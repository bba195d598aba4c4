/*
 * Computes a widget's rectangle from its anchors, pivot, offset and size, and writes the resulting
 * local position to its Transform. Both the setters and the layout pass end in place(), which also
 * records what it worked from; needsLayout() compares that record with the present state. The
 * setters let the fields win over a Transform moved by code, while the layout pass first takes
 * such a move into anchoredPosition. Sizes are passed down from parent to child, so a parent is
 * placed before its children.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Ui.h"

void RectTransform::describe(Describer& d) {
    d.field("anchorMin", anchorMin);
    d.field("anchorMax", anchorMax);
    d.field("pivot", pivot);
    d.field("anchoredPosition", anchoredPosition);
    d.field("sizeDelta", sizeDelta);
}

void RectTransform::onCreate() {
    Ui& ui = engine().service<Ui>();
    ui.noteWidgetType(typeInfo(), Ui::WidgetRole::rect);
    ui.addRect(*this);
}

void RectTransform::onDestroy() {
    if (Ui* ui = engine().findService<Ui>()) ui->removeRect(*this);
}

// An object that becomes active again may have missed layout passes while it was inactive.
void RectTransform::onEnable() {
    layout(true);
}

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = object().parent();
    return p ? p->get<RectTransform>() : nullptr;
}

Rect RectTransform::rectWithin(const Rect& parent) const {
    const glm::vec2 areaSize = (anchorMax - anchorMin) * parent.size;
    const glm::vec2 size = areaSize + sizeDelta;
    // Anchors 0 and 1 in a parent 200 wide with a sizeDelta of -20 give a width of 180; a pivot of
    // 0.5 then puts min.x at -90.
    return Rect{-pivot * size, size};
}

Rect RectTransform::rect() const {
    const RectTransform* p = parentRect();
    // Recurses to the topmost rectangle and uses the present fields rather than laidRect_, so the
    // result holds even while a layout is still pending.
    return rectWithin(p ? p->rect() : Rect{});
}

Rect RectTransform::place(const Rect* parent, bool adoptTransformMove) {
    Transform& t = object().transform;
    if (!parent) {
        // Nothing to lay out in: the Transform stays where the scene or code put it.
        placed_ = false;
        return recordLayout(rectWithin(Rect{}));
    }
    const glm::vec2 areaMin = parent->min + anchorMin * parent->size;
    const glm::vec2 areaSize = (anchorMax - anchorMin) * parent->size;
    // A parent 200 wide with its pivot in the middle has min.x at -100; with both anchors at 1 the
    // reference is 100, and an anchoredPosition of -10 gives a local x of 90.
    const glm::vec2 reference = areaMin + areaSize * pivot;
    const glm::vec3 current = t.localPosition();
    // A new version alone is not enough: x or y must differ from what layout wrote. If both the
    // Transform and anchoredPosition were changed, the Transform wins here.
    if (adoptTransformMove && placed_ && t.version() != writtenVersion_ &&
        (current.x != written_.x || current.y != written_.y))
        anchoredPosition = glm::vec2(current) - reference;
    const glm::vec3 wanted(reference + anchoredPosition, current.z);
    if (wanted != current) t.setLocalPosition(wanted);
    written_ = wanted;
    // Read after the write, so that layout's own change is not mistaken for a move by code.
    writtenVersion_ = t.version();
    placed_ = true;
    return recordLayout(rectWithin(*parent));
}

void RectTransform::layoutChildren(const Rect& own) {
    for (SceneObject* c : object().children()) {
        if (!c->activeInHierarchy()) continue;
        if (RectTransform* r = c->get<RectTransform>()) {
            r->layoutChildren(r->place(&own, false));
        }
    }
}

Rect RectTransform::layoutWithin(const Rect* parent) {
    return place(parent, true);
}

Rect RectTransform::recordLayout(const Rect& own) {
    laidOut_ = true;
    laidAnchorMin_ = anchorMin;
    laidAnchorMax_ = anchorMax;
    laidPivot_ = pivot;
    laidPosition_ = anchoredPosition;
    laidSizeDelta_ = sizeDelta;
    laidParent_ = object().parent();
    laidRect_ = own;
    return own;
}

// A resized parent does not show here; layoutChildrenChanged() reaches such children from above.
bool RectTransform::needsLayout() const {
    return !laidOut_ || anchoredPosition != laidPosition_ || sizeDelta != laidSizeDelta_ ||
           anchorMin != laidAnchorMin_ || anchorMax != laidAnchorMax_ || pivot != laidPivot_ ||
           object().parent() != laidParent_ || (placed_ && object().transform.version() != writtenVersion_);
}

void RectTransform::layoutChanged() {
    // Copied first because layoutWithin() overwrites laidRect_ and laidOut_.
    const Rect before = laidRect_;
    const bool wasLaidOut = laidOut_;
    const RectTransform* p = parentRect();
    const Rect parent = p ? p->rect() : Rect{};
    const Rect own = layoutWithin(p ? &parent : nullptr);
    // The comparison includes min, so a new pivot moves the children even when the size is the
    // same.
    if (!wasLaidOut || own != before) layoutChildrenChanged(own);
}

void RectTransform::layoutChildrenChanged(const Rect& own) {
    for (SceneObject* c : object().children()) {
        if (!c->activeInHierarchy()) continue;
        if (RectTransform* r = c->get<RectTransform>()) {
            const Rect before = r->laidRect_;
            const bool wasLaidOut = r->laidOut_;
            const Rect mine = r->layoutWithin(&own);
            if (!wasLaidOut || mine != before) r->layoutChildrenChanged(mine);
        }
    }
}

void RectTransform::layout(bool subtree) {
    const RectTransform* p = parentRect();
    const Rect parent = p ? p->rect() : Rect{};
    const Rect own = place(p ? &parent : nullptr, false);
    if (subtree) layoutChildren(own);
}

void RectTransform::setAnchoredPosition(glm::vec2 p) {
    anchoredPosition = p;
    layout(false); // the size is unchanged, so the children keep their local places
}
void RectTransform::setSizeDelta(glm::vec2 s) {
    sizeDelta = s;
    layout(true);
}
void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
    layout(true);
}
void RectTransform::setPivot(glm::vec2 p) {
    pivot = p;
    layout(true);
}
void RectTransform::setSize(glm::vec2 size) {
    const RectTransform* p = parentRect();
    const glm::vec2 parentSize = p ? p->rect().size : glm::vec2(0.0f);
    // Takes off the part that the anchors supply: a width of 120 in a parent 200 wide with anchors
    // 0 and 1 needs a sizeDelta of -80.
    setSizeDelta(size - (anchorMax - anchorMin) * parentSize);
}

void RectTransform::worldCorners(glm::vec3 (&out)[4]) const {
    const Rect r = rect();
    const Transform& t = object().transform;
    const glm::mat4 m = t.localToWorld();
    const glm::vec2 lo = r.min, hi = r.max();
    out[0] = glm::vec3(m * glm::vec4(lo.x, lo.y, 0.0f, 1.0f));
    out[1] = glm::vec3(m * glm::vec4(lo.x, hi.y, 0.0f, 1.0f));
    out[2] = glm::vec3(m * glm::vec4(hi.x, hi.y, 0.0f, 1.0f));
    out[3] = glm::vec3(m * glm::vec4(hi.x, lo.y, 0.0f, 1.0f));
}

bool rayToPlanePoint(const glm::mat4& world, const Ray& ray, bool wholeLine, glm::vec2& out) {
    const glm::vec3 ex(world[0]), ey(world[1]), origin(world[3]);
    // origin + x * ex + y * ey - t * direction = ray.origin, solved for (x, y, t) by Cramer's rule.
    const glm::vec3 back = -ray.direction;
    const glm::vec3 w = ray.origin - origin;
    const glm::vec3 eyBack = glm::cross(ey, back);
    const float det = glm::dot(ex, eyBack);
    // Edge-on (or scaled to nothing) when the three columns hardly span a volume.
    const float size = glm::dot(ex, ex) * glm::dot(ey, ey) * glm::dot(back, back);
    // Both sides grow alike with the lengths of the three vectors, so a small widget is not taken
    // for an edge-on one. Being a negated comparison, the test also turns away NaN.
    if (!(det * det > 1e-12f * size) || size == 0.0f) return false;
    const float x = glm::dot(w, eyBack) / det;
    const float y = glm::dot(ex, glm::cross(w, back)) / det;
    const float t = glm::dot(ex, glm::cross(ey, w)) / det;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(t)) return false;
    if (!wholeLine && t < 0.0f) return false;
    out = glm::vec2(x, y);
    return true;
}

bool screenPointToLocalPoint(const RectTransform& rect, glm::vec2 screen, const Camera* camera,
                             glm::vec2& out) {
    const glm::mat4 world = rect.object().transform.localToWorld();
    // The overlay's ray runs along Z from depth 0; the whole line counts, so a widget at negative
    // depth is still found.
    if (!camera) return rayToPlanePoint(world, Ray{glm::vec3(screen, 0.0f), {0.0f, 0.0f, 1.0f}}, true, out);
    const glm::vec2 screenSize = rect.object().engine().service<Ui>().screenSize();
    return rayToPlanePoint(world, camera->screenPointToRay(screen, screenSize), false, out);
}
