/*
 * Bakes a font into one bitmap and a table of glyphs indexed by code point minus 32, or fills both
 * with box shapes when the font cannot be used. `build` and `buildBoxes` each draw into a
 * full-size buffer, pass it to `finishBitmap`, and only then compute texture coordinates, because
 * these depend on the final height. Both raise the generation, and since the constructor draws
 * boxes, a new face already stands at 1. `nextCodePoint` turns UTF-8 text into the code points
 * that `glyph` looks up.
 */
#include "platform/ui/FontFace.h"

#include <algorithm>

#include <stb_truetype.h>

#include "platform/ui/TrueTypeCheck.h"

namespace {
constexpr int kFirst = 32, kLast = 255, kPad = 4;
} // namespace

const FontFace::Glyph& FontFace::glyph(char32_t c) const {
    if (c >= static_cast<char32_t>(kFirst) && c <= static_cast<char32_t>(kLast)) {
        const Glyph& g = glyphs_[c - kFirst];
        // An entry that would not move the pen counts as absent and gets the fallback glyph. The
        // reference returned points into the face, so its contents change when the face is baked
        // again.
        if (g.advance > 0.0f) return g;
    }
    return missing_;
}

bool FontFace::build(const std::string& ttf, std::string& error) {
    std::vector<unsigned char> alpha(static_cast<std::size_t>(size) * size, 0);
    stbtt_fontinfo info;
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    // A font whose tables point past its end would be read out of bounds by the baker: refused first.
    if (!ttf.empty() && !checkTrueType(ttf, error)) {
        buildBoxes();
        return false;
    }
    // Empty data skips the table check above and is turned away here, before stb_truetype reads
    // any of it.
    if (ttf.empty() || stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0)) {
        error = "not a TrueType font";
        buildBoxes();
        return false;
    }
    stbtt_pack_context pack;
    std::vector<stbtt_packedchar> chars(kLast - kFirst + 1);
    // The padding keeps neighbouring glyphs apart, so that filtering at a glyph's border does not
    // pick up the next one.
    if (!stbtt_PackBegin(&pack, alpha.data(), size, size, 0, kPad, nullptr)) {
        error = "the font bitmap could not be set up";
        buildBoxes();
        return false;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    stbtt_pack_range range{};
    range.font_size = bakePixels;
    range.first_unicode_codepoint_in_range = kFirst;
    range.num_chars = kLast - kFirst + 1;
    range.chardata_for_range = chars.data();
    const int packed = stbtt_PackFontRanges(&pack, data, 0, &range, 1);
    stbtt_PackEnd(&pack);
    if (!packed) {
        error = "the font's glyphs do not fit the bitmap";
        buildBoxes();
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale;
    // stb_truetype gives the descent as a negative number, hence the sign change. With an ascent
    // of 1900 and a descent of -500 units, the scale is 48 / 2400 = 0.02, giving 38 and 10 pixels.
    descent_ = static_cast<float>(-desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;
    int used = 0;
    for (const stbtt_packedchar& p : chars)
        used = std::max(used, static_cast<int>(p.y1));
    finishBitmap(alpha, used);
    glyphs_.assign(chars.size(), Glyph{});
    // Must follow `finishBitmap`, which sets `height_`; the height used while packing would give
    // wrong vertical coordinates.
    const glm::vec2 inv{1.0f / static_cast<float>(size), 1.0f / static_cast<float>(height_)};
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const stbtt_packedchar& p = chars[i];
        Glyph& g = glyphs_[i];
        g.uv0 = glm::vec2(p.x0, p.y0) * inv;
        g.uv1 = glm::vec2(p.x1, p.y1) * inv;
        g.offset0 = {p.xoff, p.yoff};
        g.offset1 = {p.xoff2, p.yoff2};
        g.advance = p.xadvance;
    }
    missing_ = glyphs_['?' - kFirst];
    hasFont_ = true;
    ++generation_;
    return true;
}

void FontFace::buildBoxes() {
    std::vector<unsigned char> alpha(static_cast<std::size_t>(size) * size, 0);
    const int w = 24, h = 36;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3)
                alpha[static_cast<std::size_t>(y + 8) * size + x + 8] = 255;
    finishBitmap(alpha, 8 + h);
    const glm::vec2 inv{1.0f / static_cast<float>(size), 1.0f / static_cast<float>(height_)};
    Glyph box;
    box.uv0 = glm::vec2(8, 8) * inv;
    box.uv1 = glm::vec2(8 + w, 8 + h) * inv;
    // The box stands on the baseline, 36 pixels up, with 2 pixels free on each side: 2 + 24 + 2
    // makes the advance of 28.
    box.offset0 = {2.0f, -36.0f};
    box.offset1 = {2.0f + w, 0.0f};
    box.advance = 28.0f;
    glyphs_.assign(kLast - kFirst + 1, box);
    // The space keeps its advance but covers no area, so words stay apart without a box between
    // them.
    glyphs_[0].uv0 = glyphs_[0].uv1 = {0.0f, 0.0f}; // the space
    glyphs_[0].offset0 = glyphs_[0].offset1 = {0.0f, 0.0f};
    missing_ = box;
    ascent_ = 38.0f;
    descent_ = 10.0f;
    lineGap_ = 4.0f;
    hasFont_ = false;
    ++generation_;
}

void FontFace::finishBitmap(std::vector<unsigned char>& alpha, int used) {
    // The packer fills rows from the top; the last corner stays free for the white patch.
    height_ = 64;
    // Doubles from 64 until the glyph rows and the 8 rows of the patch fit, but not past `size`.
    // With 200 rows used it needs 208 and stops at 256; the boxes use 44 and stay at 64.
    while (height_ < size && height_ < used + 8)
        height_ *= 2;
    alpha.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(height_));
    alpha.shrink_to_fit();
    for (int y = height_ - 8; y < height_; ++y)
        for (int x = size - 8; x < size; ++x)
            alpha[static_cast<std::size_t>(y) * size + x] = 255;
    // Points to the middle of the 8 by 8 patch, so filtered sampling there meets only solid
    // pixels.
    whiteUv_ = {static_cast<float>(size - 4) / static_cast<float>(size),
                static_cast<float>(height_ - 4) / static_cast<float>(height_)};
    coverage_ = std::move(alpha);
}

// Needs `i` to be below the length of the text, and moves it on by at least one byte, so a loop
// over the text ends even on malformed input.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte. For C3 A9, one byte follows: C3 & 1F is 3, and (3
    // << 6) | 29 gives E9, the letter é.
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // The offending byte is not consumed, so a valid character after a cut-off sequence is
        // still read.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}
