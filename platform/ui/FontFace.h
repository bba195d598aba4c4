// FontFace: one TrueType font baked by stb_truetype into a coverage bitmap, with what text layout needs:
// each glyph's place in the bitmap, its offsets and advance, and the font's line metrics. CPU only: a
// renderer uploads `coverage()` as a texture (one channel, read as the alpha of white).
//
//     FontFace face;
//     std::string why;
//     if (!face.build(ttfBytes, why)) warn(why);         // a font that fails leaves box glyphs
//     const FontFace::Glyph& g = face.glyph(U'é');       // '?' for a character the face lacks
//
// Glyphs are baked at `bakePixels` for printable ASCII and Latin-1; sizes are scaled from there. The bitmap
// keeps a solid patch (`whiteUv`), so that plain rectangles and text can share one texture and one draw.
// The game's fonts are content files (fonts/NAME.ttf) loaded by FontLibrary.
#pragma once

#include <cstddef>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

class FontFace {
public:
    static constexpr float bakePixels = 48.0f;
    /** The coverage bitmap is `size` bytes wide and height() rows: as many as the glyphs take, to a power
     *  of two (a quarter of `size` for the game's font), so that neither copy of it keeps empty rows. */
    static constexpr int size = 1024;

    struct Glyph {
        glm::vec2 uv0{0.0f}, uv1{0.0f};         // bitmap corners, top-left and bottom-right
        glm::vec2 offset0{0.0f}, offset1{0.0f}; // from the pen on the baseline, y down, in baked pixels
        float advance = 0.0f;
    };

    FontFace() { buildBoxes(); }

    /** Bakes `ttf`; on failure, false with the reason, and the face holds box glyphs. */
    bool build(const std::string& ttf, std::string& error);
    /** Every character an outlined box, so that text still shows where it would stand. */
    void buildBoxes();

    const Glyph& glyph(char32_t c) const;
    glm::vec2 whiteUv() const { return whiteUv_; }
    /** Baked pixels above the baseline, below it (positive), and between lines. */
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    /** True when the glyphs came from a real font. */
    bool hasFont() const { return hasFont_; }

    /** The baked bitmap, size x height() bytes of coverage, rows from the top. */
    const std::vector<unsigned char>& coverage() const { return coverage_; }
    int height() const { return height_; }
    /** Counts up each time the glyphs are baked again, so an uploaded copy knows when it is stale. */
    unsigned generation() const { return generation_; }

private:
    /** Keeps the rows down to `used` and room for the white patch, to a power of two, and adds the patch. */
    void finishBitmap(std::vector<unsigned char>& alpha, int used);

    std::vector<unsigned char> coverage_;
    std::vector<Glyph> glyphs_; // code points 32..255
    Glyph missing_;
    glm::vec2 whiteUv_{0.0f};
    int height_ = size;
    float ascent_ = 38.0f, descent_ = 10.0f, lineGap_ = 4.0f;
    bool hasFont_ = false;
    unsigned generation_ = 0;
};

/** The next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a malformed sequence. */
char32_t nextCodePoint(const std::string& text, std::size_t& i);
