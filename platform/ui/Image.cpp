/*
 * Hands the image's fields to a Describer, works out the drawn fill without changing the stored
 * amount, and fits the rectangle to the sprite through RectTransform::setSize, which lays out at
 * once.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/Describer.h"
#include "platform/ui/RectTransform.h"

void Image::describe(Describer& d) {
    Graphic::describe(d);
    d.field("sprite", sprite);
    d.field("type", type);
    d.field("fillMethod", fillMethod);
    d.field("fillOrigin", fillOrigin);
    d.field("fillAmount", fillAmount);
}

float Image::drawnFill() const {
    if (std::isnan(fillAmount)) return 0.0f;
    return std::fmin(std::fmax(fillAmount, 0.0f), 1.0f);
}

void Image::setNativeSize() {
    if (!sprite) return;
    if (RectTransform* r = rectTransform()) r->setSize(sprite.size());
}
