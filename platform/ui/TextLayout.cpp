/*
 * Breaks a text into lines and places a quad for each glyph that has a picture. lay() makes two
 * passes: the first records the lines' byte ranges, and the second, once the number of lines gives
 * the block's height, sets each line's pen and baseline and adds its quads. bounds_ and ink_ grow
 * through unite() during the second pass, and fitsIn() tests bounds_ afterwards.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <glm/common.hpp>

namespace {
// With `aEmpty` set, `a` is ignored altogether, so the zero-size box at the anchor does not
// stretch the union.
Rect unite(const Rect& a, bool aEmpty, glm::vec2 lo, glm::vec2 hi) {
    if (aEmpty) return Rect{lo, hi - lo};
    const glm::vec2 mn = glm::min(a.min, lo), mx = glm::max(a.max(), hi);
    return Rect{mn, mx - mn};
}
} // namespace

void TextLayout::lay(const FontFace& face, const std::string& t, int fontSize, Text::Alignment alignment,
                     const Rect& r) {
    quads_.clear();
    lines_.clear();
    const int align = static_cast<int>(alignment);
    // Relies on the order of Alignment, three values to a row: MiddleRight is 5, which gives
    // column 2 and row 1.
    const int column = align % 3, row = align / 3;
    const glm::vec2 anchor{column == 0   ? r.min.x
                           : column == 1 ? r.center().x
                                         : r.max().x,
                           row == 0   ? r.max().y
                           : row == 1 ? r.center().y
                                      : r.min.y};
    bounds_ = ink_ = Rect{anchor, {0.0f, 0.0f}};
    lineHeight_ = 0.0f;
    if (t.empty() || fontSize <= 0) return;
    const float s = static_cast<float>(fontSize) / FontFace::bakePixels;
    const float wrap = r.size.x;
    // Line breaks: at newlines, and before a word that would run past the rectangle's width.
    std::size_t start = 0, i = 0, lastSpace = std::string::npos;
    float width = 0.0f, widthAtSpace = 0.0f;
    const float spaceAdvance = face.glyph(U' ').advance * s;
    const auto endLine = [&](std::size_t from, std::size_t to) {
        Line line;
        line.from = from;
        line.to = to;
        lines_.push_back(line);
    };
    while (i < t.size()) {
        std::size_t next = i;
        const char32_t c = nextCodePoint(t, next);
        if (c == U'\n') {
            endLine(start, i);
            start = i = next;
            width = 0.0f;
            lastSpace = std::string::npos;
            continue;
        }
        const float advance = face.glyph(c).advance * s;
        if (c == U' ') {
            lastSpace = i;
            // The width before the space, needed if the line is later broken here.
            widthAtSpace = width;
        } else if (wrap > 0.0f && width + advance > wrap && i > start) {
            // Example with a width of 100 and 10 per character: in "hello world" the "d" would
            // reach 110, so the line ends at the space and "worl" carries over with 100 - (50 +
            // 10) = 40. The `i > start` test above gives every line at least one character, so a
            // glyph wider than the rectangle cannot stall the loop.
            if (lastSpace != std::string::npos) {
                endLine(start, lastSpace);
                start = lastSpace + 1;
                width -= widthAtSpace + spaceAdvance;
            } else {
                endLine(start, i);
                start = i;
                width = 0.0f;
            }
            lastSpace = std::string::npos;
            // `i` has not moved: the same character is measured again on the new line.
            continue;
        }
        width += advance;
        i = next;
    }
    endLine(start, t.size());

    lineHeight_ = (face.ascent() + face.descent() + face.lineGap()) * s;
    // Gaps lie only between lines, so the last line's gap is taken off: three lines have two gaps.
    const float total = static_cast<float>(lines_.size()) * lineHeight_ - face.lineGap() * s;
    const float top = row == 0 ? r.max().y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;
    bool noLine = true, noInk = true;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        Line& line = lines_[l];
        // Spaces at a line's end take no room: a centred or right-aligned line stands where it would
        // without them, so a briefing typing out does not shift by half a space at every word.
        line.width = 0.0f;
        float pen = 0.0f;
        for (std::size_t k = line.from; k < line.to;) {
            const char32_t c = nextCodePoint(t, k);
            pen += face.glyph(c).advance * s;
            if (c != U' ') line.width = pen;
        }
        line.pen = column == 0   ? r.min.x
                   : column == 1 ? r.center().x - line.width * 0.5f
                                 : r.max().x - line.width;
        line.baseline = top - face.ascent() * s - static_cast<float>(l) * lineHeight_;
        bounds_ = unite(bounds_, noLine, {line.pen, line.baseline - face.descent() * s},
                        {line.pen + line.width, line.baseline + face.ascent() * s});
        noLine = false;
        pen = line.pen;
        for (std::size_t k = line.from; k < line.to;) {
            const FontFace::Glyph& g = face.glyph(nextCodePoint(t, k));
            // A glyph without width in the bitmap adds no quad but still moves the pen.
            if (g.uv1.x > g.uv0.x) {
                GlyphQuad q;
                // Glyph offsets grow downwards while y here grows upwards, so the two swap, and
                // the v coordinates below with them. With y offsets -10 and 2, scale 1 and
                // baseline 50, the quad spans 48 to 60.
                q.lo = {pen + g.offset0.x * s, line.baseline - g.offset1.y * s};
                q.hi = {pen + g.offset1.x * s, line.baseline - g.offset0.y * s};
                q.uv0 = {g.uv0.x, g.uv1.y};
                q.uv1 = {g.uv1.x, g.uv0.y};
                quads_.push_back(q);
                ink_ = unite(ink_, noInk, q.lo, q.hi);
                noInk = false;
            }
            pen += g.advance * s;
        }
    }
}

bool TextLayout::fitsIn(const Rect& box, float slack) const {
    // Without lines bounds_ is only a point at the anchor, which is not tested.
    if (lines_.empty()) return true;
    return bounds_.min.x >= box.min.x - slack && bounds_.min.y >= box.min.y - slack &&
           bounds_.max().x <= box.max().x + slack && bounds_.max().y <= box.max().y + slack;
}
