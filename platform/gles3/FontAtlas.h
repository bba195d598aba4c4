// FontAtlas: one TrueType font baked by stb_truetype into a texture, with what text layout needs: each
// glyph's place in the atlas, its offsets and advance, and the font's line metrics.
//
//     FontAtlas font;
//     std::string why;
//     if (!font.build(ttfBytes, why)) warn(why);        // a font that fails leaves a box-glyph atlas
//     const FontAtlas::Glyph& g = font.glyph(U'é');     // '?' for a character the atlas lacks
//
// Glyphs are baked at `bakePixels` for printable ASCII and Latin-1; sizes are scaled from there, and the
// atlas is mip-mapped so that small text stays smooth. The atlas holds glyph coverage in one channel (read
// as the alpha of white), and keeps a solid patch (`whiteUv`), so that plain rectangles and text share one
// texture and one draw call.
#pragma once

#include <glm/vec2.hpp>
#include <string>
#include <vector>

class FontAtlas {
public:
    static constexpr float bakePixels = 48.0f;
    static constexpr int size = 1024;

    struct Glyph {
        glm::vec2 uv0{0.0f}, uv1{0.0f};         // atlas corners, top-left and bottom-right
        glm::vec2 offset0{0.0f}, offset1{0.0f}; // from the pen on the baseline, y down, in baked pixels
        float advance = 0.0f;
    };

    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /** Bakes `ttf` and uploads it; on failure, false with the reason, and an atlas of box glyphs. */
    bool build(const std::string& ttf, std::string& error);

    unsigned texture() const { return texture_; }
    const Glyph& glyph(char32_t c) const;
    glm::vec2 whiteUv() const { return whiteUv_; }
    /** Baked pixels above the baseline, below it (positive), and between lines. */
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }

private:
    void buildBoxes();
    void upload(const std::vector<unsigned char>& alpha);

    unsigned texture_ = 0;
    std::vector<Glyph> glyphs_; // code points 32..255
    Glyph missing_;
    glm::vec2 whiteUv_{0.0f};
    float ascent_ = 38.0f, descent_ = 10.0f, lineGap_ = 4.0f;
    bool hasFont_ = false;
};

/** The next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a malformed sequence. */
char32_t nextCodePoint(const std::string& text, std::size_t& i);
