// Text layout with the game's own font, headless: the font comes from the content, lines wrap inside the
// rectangle, alignment places the block, and a missing font falls back to boxes with one warning.
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/core/ContentReader.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/TextLayout.h"
#include "tests/support/TestEngine.h"

namespace {
int warningsAbout(const Engine& engine, const std::string& what) {
    int n = 0;
    for (const auto& l : engine.log.lines())
        n += l.text.find(what) != std::string::npos;
    return n;
}
} // namespace

TEST(TextLayoutTest, TheDefaultFontIsReadFromTheContent) {
    TestEngine engine;
    const FontFace& face = engine.service<FontLibrary>().face("");
    EXPECT_TRUE(face.hasFont());
    EXPECT_EQ(&face, &engine.service<FontLibrary>().face(FontLibrary::defaultFont));
    EXPECT_TRUE(engine.content().exists(FontLibrary::pathOf("")));
    EXPECT_EQ(warningsAbout(engine, "does not load"), 0);
    // Real glyphs differ in width: an 'i' is narrower than an 'M' (box glyphs are all alike).
    EXPECT_LT(face.glyph(U'i').advance, face.glyph(U'M').advance);
    EXPECT_GT(face.ascent(), 0.0f);
}

TEST(TextLayoutTest, LinesWrapInsideTheRectangleAndBreakAtNewlines) {
    TestEngine engine;
    const FontFace& face = engine.service<FontLibrary>().face("");
    TextLayout layout;
    const Rect box{{0, 0}, {200, 300}};
    const std::string words = "the quick brown fox jumps over the lazy dog and keeps on running";
    layout.lay(face, words, 24, Text::Alignment::UpperLeft, box);
    ASSERT_GT(layout.lines().size(), 1u);
    for (const TextLayout::Line& line : layout.lines()) {
        EXPECT_LE(line.width, box.size.x + 0.01f);
        EXPECT_NE(words[line.from], ' '); // lines break at the spaces between words
    }
    EXPECT_TRUE(layout.fitsIn(box));
    EXPECT_EQ(layout.bounds().max().y, box.max().y);

    layout.lay(face, "one\ntwo\n\nfour", 24, Text::Alignment::UpperLeft, Rect{{0, 0}, {0, 0}});
    EXPECT_EQ(layout.lines().size(), 4u);
    EXPECT_EQ(layout.quads().size(), 10u); // the glyphs of "onetwofour"

    // A word longer than the width breaks between its characters, never leaving an empty line.
    layout.lay(face, "WWWWWWWWWWWW", 24, Text::Alignment::UpperLeft, Rect{{0, 0}, {60, 400}});
    ASSERT_GT(layout.lines().size(), 2u);
    for (const TextLayout::Line& line : layout.lines()) {
        EXPECT_GT(line.to, line.from);
        EXPECT_LE(line.width, 60.01f);
    }
    // Too small a box is seen.
    layout.lay(face, "A LONG TITLE THAT DOES NOT FIT", 40, Text::Alignment::MiddleCenter,
               Rect{{0, 0}, {120, 40}});
    EXPECT_FALSE(layout.fitsIn(Rect{{0, 0}, {120, 40}}));
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockAtItsEdgeOrCentre) {
    TestEngine engine;
    const FontFace& face = engine.service<FontLibrary>().face("");
    const Rect box{{-100, -50}, {200, 100}};
    TextLayout layout;
    struct Case {
        Text::Alignment alignment;
        int column, row; // 0 left/upper, 1 centre/middle, 2 right/lower
    };
    const Case cases[] = {
        {Text::Alignment::UpperLeft, 0, 0},    {Text::Alignment::UpperCenter, 1, 0},
        {Text::Alignment::UpperRight, 2, 0},   {Text::Alignment::MiddleLeft, 0, 1},
        {Text::Alignment::MiddleCenter, 1, 1}, {Text::Alignment::MiddleRight, 2, 1},
        {Text::Alignment::LowerLeft, 0, 2},    {Text::Alignment::LowerCenter, 1, 2},
        {Text::Alignment::LowerRight, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        layout.lay(face, "Go", 20, c.alignment, box);
        const Rect b = layout.bounds();
        if (c.column == 0) {
            EXPECT_FLOAT_EQ(b.min.x, box.min.x);
        }
        if (c.column == 1) {
            EXPECT_NEAR(b.center().x, box.center().x, 0.01f);
        }
        if (c.column == 2) {
            EXPECT_FLOAT_EQ(b.max().x, box.max().x);
        }
        if (c.row == 0) {
            EXPECT_FLOAT_EQ(b.max().y, box.max().y);
        }
        if (c.row == 1) {
            EXPECT_NEAR(b.center().y, box.center().y, 20.0f * 0.2f);
        }
        if (c.row == 2) {
            EXPECT_NEAR(b.min.y, box.min.y, 20.0f * 0.5f);
        }
        EXPECT_TRUE(layout.fitsIn(box));
        // The ink lies within the line boxes, give or take a glyph's side bearing.
        EXPECT_GE(layout.inkBounds().min.x, b.min.x - 2.0f);
        EXPECT_LE(layout.inkBounds().max().y, b.max().y + 0.01f);
        // Spaces after the last word do not move the line (a briefing types out word by word).
        const std::vector<TextLayout::GlyphQuad> go = layout.quads();
        layout.lay(face, "Go   ", 20, c.alignment, box);
        ASSERT_EQ(layout.quads().size(), go.size());
        for (std::size_t q = 0; q < go.size(); ++q) {
            EXPECT_FLOAT_EQ(layout.quads()[q].lo.x, go[q].lo.x);
            EXPECT_FLOAT_EQ(layout.quads()[q].hi.y, go[q].hi.y);
        }
        EXPECT_FLOAT_EQ(layout.bounds().max().x, b.max().x);
    }
}

TEST(TextLayoutTest, AMissingFontWarnsOnceAndLaysOutBoxes) {
    TestEngine engine;
    FontLibrary& fonts = engine.service<FontLibrary>();
    const FontFace& missing = fonts.face("NoSuchFont");
    fonts.face("NoSuchFont");
    EXPECT_FALSE(missing.hasFont());
    EXPECT_EQ(warningsAbout(engine, "font \"NoSuchFont\" does not load"), 1);
    EXPECT_FALSE(fonts.face("../DejaVuSans").hasFont()); // a name that leaves the fonts folder
    TextLayout layout;
    layout.lay(missing, "abc", 48, Text::Alignment::UpperLeft, Rect{{0, 0}, {500, 100}});
    ASSERT_EQ(layout.quads().size(), 3u);
    EXPECT_FLOAT_EQ(layout.lines()[0].width, 3 * missing.glyph(U'a').advance);
}

// The baked bitmap keeps only the rows its glyphs take (to a power of two): each glyph's corners fall inside
// it and hold ink, and the solid patch that plain rectangles read is solid, for a real font and for boxes.
TEST(TextLayoutTest, TheFontBitmapKeepsTheRowsItsGlyphsTakeAndItsSolidPatch) {
    TestEngine engine;
    FontLibrary& fonts = engine.service<FontLibrary>();
    for (const FontFace* face : {&fonts.face(""), &fonts.face("NoSuchFont")}) {
        SCOPED_TRACE(face->hasFont() ? "the game's font" : "boxes");
        const int h = face->height();
        EXPECT_LT(h, FontFace::size) << "not a square of mostly empty rows";
        EXPECT_EQ(h & (h - 1), 0) << "a power of two";
        ASSERT_EQ(face->coverage().size(), static_cast<std::size_t>(FontFace::size) * h);
        const auto at = [&](glm::vec2 uv) {
            const int x = static_cast<int>(uv.x * FontFace::size), y = static_cast<int>(uv.y * h);
            EXPECT_TRUE(x >= 0 && x < FontFace::size && y >= 0 && y < h) << uv.x << ", " << uv.y;
            return face->coverage()[static_cast<std::size_t>(std::clamp(y, 0, h - 1)) * FontFace::size +
                                    static_cast<std::size_t>(std::clamp(x, 0, FontFace::size - 1))];
        };
        EXPECT_EQ(at(face->whiteUv()), 255);
        for (char32_t c : {U'M', U'g', U'é', U'ÿ', U'?'}) {
            const FontFace::Glyph& g = face->glyph(c);
            EXPECT_LE(g.uv1.y * static_cast<float>(h), static_cast<float>(h));
            int ink = 0;
            for (float v = g.uv0.y; v < g.uv1.y; v += 1.0f / static_cast<float>(h))
                for (float u = g.uv0.x; u < g.uv1.x; u += 1.0f / FontFace::size)
                    ink += at({u, v}) > 128;
            EXPECT_GT(ink, 20) << "the glyph's pixels are where its corners say";
        }
    }
}
