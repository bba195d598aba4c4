// Mask: clips the widgets below it to its rectangle, for drawing and for pointer hits.
//
// While enabled, nothing below the mask's object shows or takes a tap outside its rectangle (the pages of a
// scroll view that lie outside the view, say). Switch it with setEnabled; `showMaskGraphic` says whether the
// mask's own image is drawn.
//
//     viewArea.object().get<Mask>()->setEnabled(false);
#pragma once

#include "platform/core/Behaviour.h"

class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;

    void describe(Describer& d) override;
    void onCreate() override;
};
