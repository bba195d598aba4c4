// Text: a line or block of text drawn in the widget's rectangle.
//
// `text` is what the player reads (the scenario runner's `expect text` reads this field); it is shown while
// the widget is visible (see Graphic). Font size is in widget units; alignment places the text in its
// rectangle.
//
//     timer->text = fmt::format("{:02}:{:02}", minutes, seconds);
//     hud->format("TIME {:05.2f}  {:3} km/h", remaining, speed);   // rewritten every frame, in place
//
// format() writes into the text's own buffer, so a line rewritten every frame allocates nothing once the
// buffer has room for it (fmt::format makes a new string, which allocates beyond 15 characters).
#pragma once

#include <fmt/format.h>
#include <iterator>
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

    /** Replaces `text` with the formatted line, in the room `text` already has. */
    template <class... Args> void format(fmt::format_string<Args...> f, Args&&... args) {
        text.clear();
        fmt::format_to(std::back_inserter(text), f, std::forward<Args>(args)...);
    }

    /** What the player sees: the text while the widget is visible, else nothing. */
    std::string shownText() const { return visible() ? text : std::string(); }
};
