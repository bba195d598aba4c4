#include "platform/ui/FontFace.h"

#include <stb_truetype.h>

#include "platform/ui/TrueTypeCheck.h"

namespace {
constexpr int kFirst = 32, kLast = 255, kPad = 4;
} // namespace

const FontFace::Glyph& FontFace::glyph(char32_t c) const {
    if (c >= static_cast<char32_t>(kFirst) && c <= static_cast<char32_t>(kLast)) {
        const Glyph& g = glyphs_[c - kFirst];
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
    if (ttf.empty() || stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0)) {
        error = "not a TrueType font";
        buildBoxes();
        return false;
    }
    stbtt_pack_context pack;
    std::vector<stbtt_packedchar> chars(kLast - kFirst + 1);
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
    descent_ = static_cast<float>(-desc) * scale;
    lineGap_ = static_cast<float>(gap) * scale;
    glyphs_.assign(chars.size(), Glyph{});
    const float inv = 1.0f / static_cast<float>(size);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const stbtt_packedchar& p = chars[i];
        Glyph& g = glyphs_[i];
        g.uv0 = {p.x0 * inv, p.y0 * inv};
        g.uv1 = {p.x1 * inv, p.y1 * inv};
        g.offset0 = {p.xoff, p.yoff};
        g.offset1 = {p.xoff2, p.yoff2};
        g.advance = p.xadvance;
    }
    missing_ = glyphs_['?' - kFirst];
    coverage_ = std::move(alpha);
    addWhitePatch();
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
    const float inv = 1.0f / static_cast<float>(size);
    Glyph box;
    box.uv0 = {8 * inv, 8 * inv};
    box.uv1 = {(8 + w) * inv, (8 + h) * inv};
    box.offset0 = {2.0f, -36.0f};
    box.offset1 = {2.0f + w, 0.0f};
    box.advance = 28.0f;
    glyphs_.assign(kLast - kFirst + 1, box);
    glyphs_[0].uv0 = glyphs_[0].uv1 = {0.0f, 0.0f}; // the space
    glyphs_[0].offset0 = glyphs_[0].offset1 = {0.0f, 0.0f};
    missing_ = box;
    ascent_ = 38.0f;
    descent_ = 10.0f;
    lineGap_ = 4.0f;
    coverage_ = std::move(alpha);
    addWhitePatch();
    hasFont_ = false;
    ++generation_;
}

void FontFace::addWhitePatch() {
    // The packer fills rows from the top; the last corner stays free for the white patch.
    for (int y = size - 8; y < size; ++y)
        for (int x = size - 8; x < size; ++x)
            coverage_[static_cast<std::size_t>(y) * size + x] = 255;
    const float inv = 1.0f / static_cast<float>(size);
    whiteUv_ = {(size - 4) * inv, (size - 4) * inv};
}

char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (; extra > 0; --extra) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}
