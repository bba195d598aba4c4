// ScrollView: a view rectangle whose content the player drags, with inertia after letting go.
//
// `content` is a RectTransform below the view (its parent is the viewport); a drag that starts on the view or
// on anything inside it that does not take drags itself moves the content's anchored position with the
// finger, along the axes switched on: by the finger's path from where it went down, so what was grabbed
// stays under it. `velocity` (content units per second) follows the finger while
// dragging; after release the content glides on with it, slowing so that `decelerationRate` of the speed is
// left after each second, and stops below 1 unit per second. Code may set `velocity` (to zero, say, when it
// eases the content itself). Scrolling runs on unscaled time, so it works while the game is frozen.
//
// Movement: Unrestricted lets the content go anywhere; Elastic lets it be pulled beyond the viewport's edges
// (with growing resistance) and springs it back with a time constant of `elasticity` seconds once let go;
// Clamped stops it at the edges. At rest the content covers the viewport, or lies within it when smaller.
//
//     auto& view = viewObject.add<ScrollView>();
//     view.content = container;                      // Ref<RectTransform>
//     view.vertical = false;
//     view.velocity = {0, 0};
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

class ScrollView : public Behaviour {
public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Unrestricted;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    glm::vec2 velocity{0.0f};

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;
    void onDragStart(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onDragEnd(const PointerEvent& e) override;

    bool dragging() const { return dragging_; }
    /** The offset that would bring the content back within the viewport's edges ((0, 0) when it is). */
    glm::vec2 outOfBounds() const;

    // ---- Driven by the widget layer each frame, on unscaled time ----
    /** Before the pointer events: glide and spring back when not dragged. */
    void advance(float seconds);
    /** After the pointer events: follow the finger's speed while dragged. */
    void sampleDrag(float seconds);

private:
    RectTransform* viewport() const;
    bool pointerInViewport(const PointerEvent& e, glm::vec2& local) const;
    glm::vec2 offsetAt(glm::vec2 position) const;
    void moveContent(glm::vec2 position);

    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 movedThisFrame_{0.0f};
};
