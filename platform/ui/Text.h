// Text: a line or block of text drawn in the widget's rectangle.
//
// `text` is what the player reads (the scenario runner's `expect text` reads this field); it is shown while
// the widget is visible (see Graphic). Font size is in widget units; alignment places the text in its
// rectangle.
//
//     timer->text = fmt::format("{:02}:{:02}", minutes, seconds);
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;
    int fontSize = 14;
    /** A font of the content folder by name; empty: the default font. */
    std::string font;
    Alignment alignment = Alignment::UpperLeft;

    Text() { color = {0.2f, 0.2f, 0.2f, 1.0f}; }
    void describe(Describer& d) override;

    /** What the player sees: the text while the widget is visible, else nothing. */
    std::string shownText() const { return visible() ? text : std::string(); }
};
