// Graphic: the common part of widgets that draw (Image, Text): a colour, and whether the widget takes
// pointer hits.
//
// A graphic draws while it is enabled on an active object; the alpha of the input groups above it
// multiplies its colour's alpha. Only graphics with `raycastTarget` on catch the pointer: a button
// without any graphic cannot be tapped, and a label with `raycastTarget` off lets taps through to what
// lies behind it.
//
//     label.color = {1, 0.8f, 0, 1};
//     label.raycastTarget = false;
#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Behaviour.h"

class RectTransform;

class Graphic : public Behaviour {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;

    void describe(Describer& d) override;
    /** Subclasses that override onCreate call this one first. */
    void onCreate() override;

    /** The rectangle of the widget's object, or nullptr when it has none. */
    RectTransform* rectTransform() const;
    /** Drawn at all: enabled, on an active object, and not faded out by its colour or its input groups. */
    bool visible() const;
    /** Its colour's alpha times the alpha of the input groups above it. */
    float drawnAlpha() const;
};
