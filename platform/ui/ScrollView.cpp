/*
 * Moves a content rectangle inside its viewport, by dragging and afterwards by inertia or a spring
 * back to the edge. Drag events set the content's position and add up its movement; sampleDrag()
 * turns that sum into velocity, and advance() uses the velocity once the drag is over. offsetAt()
 * is the shared test of the bounds: it gives the correction that would bring the content back, or
 * zero.
 */
#include "platform/ui/ScrollView.h"

#include <cmath>

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/Ui.h"

void ScrollView::describe(Describer& d) {
    d.field("content", content);
    d.field("horizontal", horizontal);
    d.field("vertical", vertical);
    d.field("movement", movement);
    d.field("elasticity", elasticity);
    d.field("inertia", inertia);
    d.field("decelerationRate", decelerationRate);
    d.field("velocity", velocity);
}

void ScrollView::onEnable() {
    engine().service<Ui>().addScrollView(*this);
}

void ScrollView::onDisable() {
    // Without this, a view disabled in mid-drag would stay in the dragging state, in which
    // advance() does nothing.
    dragging_ = false;
    if (Ui* ui = engine().findService<Ui>()) ui->removeScrollView(*this);
}

RectTransform* ScrollView::viewport() const {
    if (content)
        if (RectTransform* p = content->parentRect()) return p;
    return object().get<RectTransform>();
}

bool ScrollView::pointerInViewport(const PointerEvent& e, glm::vec2& local) const {
    const RectTransform* v = viewport();
    return v && screenPointToLocalPoint(*v, e.position, e.camera, local);
}

glm::vec2 ScrollView::offsetAt(glm::vec2 position) const {
    const RectTransform* c = content.get();
    const RectTransform* v = c ? c->parentRect() : nullptr;
    if (!v) return glm::vec2(0.0f);
    const Rect view = v->rect();
    const Rect own = c->rect();
    // The same sum as in RectTransform::place(), for a position that need not have been applied
    // yet.
    const glm::vec2 areaMin = view.min + c->anchorMin * view.size;
    const glm::vec2 areaSize = (c->anchorMax - c->anchorMin) * view.size;
    const glm::vec2 pivotAt = areaMin + areaSize * c->pivot + position;
    const glm::vec2 scale(c->object().transform.localScale());
    const glm::vec2 a = pivotAt + own.min * scale, b = pivotAt + own.max() * scale;
    // A negative scale swaps the two corners, so they are sorted again.
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    glm::vec2 offset(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float vMin = view.min[axis], vMax = view.max()[axis];
        // In a view from 0 to 100, content from 20 to 320 gets an offset of -20; content from 70
        // to 110 is shorter than the view and gets -10.
        const bool covers = hi[axis] - lo[axis] >= vMax - vMin;
        // Content at least as long as the view must cover it; shorter content must stay inside it.
        if (covers ? lo[axis] > vMin : lo[axis] < vMin)
            offset[axis] = vMin - lo[axis];
        else if (covers ? hi[axis] < vMax : hi[axis] > vMax)
            offset[axis] = vMax - hi[axis];
    }
    return offset;
}

glm::vec2 ScrollView::outOfBounds() const {
    return content ? offsetAt(content->anchoredPosition) : glm::vec2(0.0f);
}

void ScrollView::moveContent(glm::vec2 position) {
    RectTransform* c = content.get();
    if (!c || position == c->anchoredPosition) return;
    // Several drag events may fall between two samples, so the moves are summed until sampleDrag()
    // clears them.
    movedThisFrame_ += position - c->anchoredPosition;
    c->setAnchoredPosition(position);
}

void ScrollView::onDragStart(const PointerEvent& e) {
    // The content follows the finger from where it went down, so what was grabbed stays under it.
    PointerEvent atPress = e;
    atPress.position = e.pressPosition;
    glm::vec2 local;
    if (e.button != 0 || !content || !pointerInViewport(atPress, local)) return;
    dragging_ = true;
    velocity = glm::vec2(0.0f);
    // Measured in the viewport's space, which does not move with the content.
    pointerStart_ = local;
    contentStart_ = content->anchoredPosition;
    movedThisFrame_ = glm::vec2(0.0f);
}

void ScrollView::onDrag(const PointerEvent& e) {
    glm::vec2 local;
    if (!dragging_ || !content || !pointerInViewport(e, local)) return;
    const glm::vec2 current = content->anchoredPosition;
    // Reckoned from the start of the drag rather than from the last event, so the resistance at
    // the edge does not build up from event to event.
    glm::vec2 wanted = contentStart_ + (local - pointerStart_);
    if (!horizontal) wanted.x = current.x;
    if (!vertical) wanted.y = current.y;
    if (movement != Movement::Unrestricted) {
        const glm::vec2 offset = offsetAt(wanted);
        const RectTransform* v = viewport();
        const glm::vec2 viewSize = v ? v->rect().size : glm::vec2(0.0f);
        for (int axis = 0; axis < 2; ++axis) {
            if (offset[axis] == 0.0f) continue;
            wanted[axis] += offset[axis]; // at the edge
            if (movement == Movement::Elastic && viewSize[axis] > 0.0f) {
                // Pulled past the edge: the content follows less and less, never more than a view's length.
                const float past = std::fabs(offset[axis]);
                // With a view 100 long, a pull of 100 past the edge shows as about 63.
                const float shown = viewSize[axis] * (1.0f - std::exp(-past / viewSize[axis]));
                // The offset points back towards the edge, so subtracting moves the content out
                // past it.
                wanted[axis] -= std::copysign(shown, offset[axis]);
            }
        }
    }
    moveContent(wanted);
}

void ScrollView::onDragEnd(const PointerEvent&) {
    // The velocity is kept, so that advance() can carry the content on.
    dragging_ = false;
}

void ScrollView::advance(float seconds) {
    RectTransform* c = content.get();
    if (!c || dragging_ || seconds <= 0.0f) return;
    glm::vec2 position = c->anchoredPosition;
    const glm::vec2 offset = movement == Movement::Elastic ? offsetAt(position) : glm::vec2(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) {
            velocity[axis] = 0.0f;
            continue;
        }
        if (offset[axis] != 0.0f) {
            // Spring back towards the edge; the last half unit is closed at once.
            const float k = elasticity > 0.0f ? 1.0f - std::exp(-seconds / elasticity) : 1.0f;
            // With an elasticity of 0.1, a call of 0.1 seconds closes about 63 of 100 units and
            // leaves 37.
            const float left = offset[axis] * (1.0f - k);
            position[axis] += std::fabs(left) < 0.5f ? offset[axis] : offset[axis] * k;
            velocity[axis] = 0.0f;
        } else if (inertia && velocity[axis] != 0.0f) {
            position[axis] += velocity[axis] * seconds;
            // decelerationRate is the share of speed left after one second: at 0.25, half a second
            // halves the speed, however that time is divided into calls.
            velocity[axis] *= std::pow(decelerationRate, seconds);
            if (std::fabs(velocity[axis]) < 1.0f) velocity[axis] = 0.0f;
        } else {
            velocity[axis] = 0.0f;
        }
    }
    if (movement == Movement::Clamped) {
        // Tested after the step, so a glide that overshoots in this call ends at the edge with no
        // speed left.
        const glm::vec2 clamp = offsetAt(position);
        for (int axis = 0; axis < 2; ++axis)
            if (clamp[axis] != 0.0f) {
                position[axis] += clamp[axis];
                velocity[axis] = 0.0f;
            }
    }
    if (position != c->anchoredPosition) c->setAnchoredPosition(position);
}

void ScrollView::sampleDrag(float seconds) {
    if (!dragging_ || seconds <= 0.0f) {
        movedThisFrame_ = glm::vec2(0.0f);
        return;
    }
    // A finger held still gives zero here, so the velocity dies away and letting go after a pause
    // throws the content little or not at all.
    const glm::vec2 now = movedThisFrame_ / seconds;
    const float k = 1.0f - std::exp(-seconds / 0.05f); // follows the finger's speed within a few frames
    velocity += (now - velocity) * k;
    movedThisFrame_ = glm::vec2(0.0f);
}
