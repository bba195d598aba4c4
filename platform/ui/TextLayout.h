// TextLayout: where the glyphs of a Text stand in its rectangle — the one layout that the renderer draws
// and that checks measure. Lines break at newlines and before a word that would run past the rectangle's
// width (a word longer than the width breaks between characters); each line is placed by the Text's
// alignment (left, centre, right; upper, middle, lower), at `fontSize` widget units per baked line height.
//
// Measuring a Text's laid-out bounds headless (no window, no GL), with the font the game draws it in:
//
//     FontLibrary& fonts = engine.service<FontLibrary>();      // the content's fonts, baked on first use
//     TextLayout layout;                                        // keep it: it reuses its buffers
//     layout.lay(fonts.face(text.font), text, text.rectTransform()->rect());
//     Rect box = text.rectTransform()->rect();
//     bool fits = layout.fitsIn(box);                           // no line box leaves the rectangle
//     Rect ink = layout.inkBounds();                            // what the glyphs cover
//
// Coordinates are those of the rectangle's own plane (the RectTransform's local space, Y up); a quad's
// `uv0`/`uv1` are the bitmap corners of its lower-left and upper-right corner. `bounds()` is the union of
// the line boxes (pen start to pen end, ascent to descent), `inkBounds()` the union of the glyph quads; an
// empty text has empty bounds at the rectangle's alignment point.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/FontFace.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Text.h"

class TextLayout {
public:
    struct GlyphQuad {
        glm::vec2 lo{0.0f}, hi{0.0f};   // lower-left and upper-right corner, in the rectangle's plane
        glm::vec2 uv0{0.0f}, uv1{0.0f}; // bitmap coordinates of lo and hi
    };
    struct Line {
        std::size_t from = 0, to = 0; // byte range of the text
        float width = 0.0f;           // the advance of its characters, spaces at its end left out
        float pen = 0.0f;             // x where it starts
        float baseline = 0.0f;        // y of its baseline
    };

    TextLayout() = default;

    /** Lays out `text` at `fontSize` with `alignment` in `rect`; replaces the last layout. */
    void lay(const FontFace& face, const std::string& text, int fontSize, Text::Alignment alignment,
             const Rect& rect);
    /** The same for a Text widget's text, size and alignment (whether or not it is visible). */
    void lay(const FontFace& face, const Text& text, const Rect& rect) {
        lay(face, text.text, text.fontSize, text.alignment, rect);
    }

    const std::vector<GlyphQuad>& quads() const { return quads_; }
    const std::vector<Line>& lines() const { return lines_; }
    /** The union of the line boxes. */
    Rect bounds() const { return bounds_; }
    /** The union of the glyph quads (empty at the alignment point when nothing is drawn). */
    Rect inkBounds() const { return ink_; }
    /** The height of one line, ascent to descent plus the gap, in widget units. */
    float lineHeight() const { return lineHeight_; }
    /** True when every line box lies inside `box` (a tolerance of `slack` units on each edge). */
    bool fitsIn(const Rect& box, float slack = 0.01f) const;

private:
    std::vector<GlyphQuad> quads_;
    std::vector<Line> lines_;
    Rect bounds_, ink_;
    float lineHeight_ = 0.0f;
};
