// Image: a sprite drawn over the widget's rectangle, tinted by its colour, optionally filled only in part.
//
// `fillAmount` is kept as it is set; what is drawn is `drawnFill()`, the amount clamped to 0 ... 1, along
// `fillMethod` from `fillOrigin` (Filled images; a Simple image draws whole). An image is switched off and
// on with setEnabled, like any behaviour.
//
//     Image& filler = loading->get<Image>();
//     filler->fillAmount = progress;         // drawn clamped to 0 ... 1
//     icon.sprite = selectedFace;
//     icon.setNativeSize();                  // the rectangle takes the sprite's size in pixels
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial };

    Sprite sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /** Where filling starts: 0 left / bottom / top for Radial, 1 right / top / bottom for Radial. */
    int fillOrigin = 0;
    float fillAmount = 1.0f;

    void describe(Describer& d) override;

    /** The fill amount as drawn: clamped to 0 ... 1 (a value that is not a number draws nothing). */
    float drawnFill() const;
    /** Sets the rectangle's size to the sprite's size in pixels; without a sprite nothing changes. */
    void setNativeSize();
};
