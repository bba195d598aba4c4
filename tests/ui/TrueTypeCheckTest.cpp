// Fonts cut short, pointing past their end, or made of themselves are refused before stb_truetype sees
// them; a font that passes is baked without reading outside it (the mutation case runs under the
// sanitizers in the asan build).
#include "platform/ui/TrueTypeCheck.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <stb_truetype.h>
#include <string>
#include <vector>

#include "tests/core/ChildProcess.h"

namespace {
const char* const kFont = SHORELINE_CONTENT_DIR "/fonts/DejaVuSans.ttf";

// A file that cannot be opened gives an empty string, so the tests check for that before they
// index into it.
std::string readFont() {
    std::ifstream in(kFont, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Font files store numbers with the high byte first. The casts to unsigned char keep bytes from
// 0x80 up from turning negative: 0x01 0x80 reads as 384. The caller must keep both bytes inside
// the string.
std::uint32_t u16(const std::string& f, std::size_t at) {
    return (static_cast<unsigned char>(f[at]) << 8) | static_cast<unsigned char>(f[at + 1]);
}
std::uint32_t u32(const std::string& f, std::size_t at) {
    return (u16(f, at) << 16) | u16(f, at + 2);
}
// Only the low 16 bits of the value are stored, high byte first.
void put16(std::string& f, std::size_t at, std::uint32_t v) {
    f[at] = static_cast<char>(v >> 8);
    f[at + 1] = static_cast<char>(v);
}
void put32(std::string& f, std::size_t at, std::uint32_t v) {
    put16(f, at, v >> 16);
    put16(f, at + 2, v & 0xffff);
}
/** The directory entry of table `tag`. */
std::size_t entryOf(const std::string& f, const char* tag) {
    // The file header takes 12 bytes and holds the table count at byte 4. Each entry after it
    // takes 16 bytes: tag, checksum, offset, length. The third entry (i = 2) therefore starts at
    // 12 + 32 = 44.
    for (std::uint32_t i = 0; i < u16(f, 4); ++i)
        if (f.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
    // Zero can stand for "not found", as the first entry starts at 12.
    return 0;
}
// The table's offset from the file start is at byte 8 of its entry; the length follows at byte 12,
// which the tests below read and damage directly.
std::size_t tableOf(const std::string& f, const char* tag) {
    return u32(f, entryOf(f, tag) + 8);
}

/** What FontAtlas does with a font that passes: the Latin-1 range packed into an atlas. */
bool bake(const std::string& ttf) {
    // stb_truetype gets a bare pointer and no length, so it cannot tell where the file ends. That
    // is why the check has to come first.
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    stbtt_fontinfo info;
    if (stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0)) return false;
    std::vector<unsigned char> alpha(512 * 512);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), 512, 512, 0, 1, nullptr)) return false;
    // 224 characters from code 32 on reach code 255.
    std::vector<stbtt_packedchar> chars(224);
    stbtt_pack_range range{};
    range.font_size = 24.0f;
    range.first_unicode_codepoint_in_range = 32;
    range.num_chars = 224;
    range.chardata_for_range = chars.data();
    const int packed = stbtt_PackFontRanges(&pack, data, 0, &range, 1);
    // The packing context is released before the result is looked at, so a failed packing frees it
    // too.
    stbtt_PackEnd(&pack);
    return packed != 0;
}
} // namespace

TEST(TrueTypeCheck, ARealFontPassesAndBakes) {
    const std::string font = readFont();
    ASSERT_GT(font.size(), 100000u) << "the game ships " << kFont;
    std::string why;
    EXPECT_TRUE(checkTrueType(font, why)) << why;
    EXPECT_TRUE(bake(font));
}

TEST(TrueTypeCheck, BrokenFontsAreRefusedWithAReason) {
    const std::string font = readFont();
    ASSERT_FALSE(font.empty());
    // Each case damages its own copy of the font and names a piece of the expected reason. The
    // piece matters: a font refused for some other reason fails the case, and so does one that
    // passes, since "passed" contains none of the pieces.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* says;
    } cases[] = {
        {"empty", [](std::string& f) { f.clear(); }, "too short"},
        {"eleven bytes", [](std::string& f) { f.resize(11); }, "too short"},
        {"cut in half", [](std::string& f) { f.resize(f.size() / 2); }, "past the end of the file"},
        {"cut by one byte", [](std::string& f) { f.pop_back(); }, "past the end"},
        {"not a font", [](std::string& f) { f.replace(0, 4, "GIF8"); }, "not a TrueType font"},
        {"CFF outlines", [](std::string& f) { f.replace(0, 4, "OTTO"); }, "CFF"},
        {"directory past the end", [](std::string& f) { put16(f, 4, 0xffff); }, "directory"},
        {"glyf offset past the end", [](std::string& f) { put32(f, entryOf(f, "glyf") + 8, 0xfffffff0u); },
         "glyf table"},
        {"loca length near 2^32", [](std::string& f) { put32(f, entryOf(f, "loca") + 12, 0xffffffffu); },
         "loca table"},
        {"no cmap", [](std::string& f) { f.replace(entryOf(f, "cmap"), 4, "xxxx"); }, "no cmap table"},
        {"loca format 7", [](std::string& f) { put16(f, tableOf(f, "head") + 50, 7); }, "loca format"},
        {"no glyphs", [](std::string& f) { put16(f, tableOf(f, "maxp") + 4, 0); }, "no glyphs"},
        {"more glyphs than loca holds", [](std::string& f) { put16(f, tableOf(f, "maxp") + 4, 0xffff); },
         "table has"},
        {"no horizontal metrics", [](std::string& f) { put16(f, tableOf(f, "hhea") + 34, 0); },
         "horizontal metrics"},
        {"zero line height",
         [](std::string& f) {
             // Bytes 4 and 6 of hhea are the ascender and descender; with both at zero the line
             // has no height.
             put16(f, tableOf(f, "hhea") + 4, 0);
             put16(f, tableOf(f, "hhea") + 6, 0);
         },
         "line height"},
        {"a glyph past the glyf table",
         [](std::string& f) {
             // loca is format 1 in DejaVu (32-bit offsets): the second glyph's end moved out.
             put32(f, tableOf(f, "loca") + 8, 0x7ffffff0u);
         },
         "past the end of its glyf table"},
        {"a glyph box inside out",
         [](std::string& f) {
             // The first glyph with an outline gets xMin above xMax: the atlas packer would take a
             // negative width.
             const std::size_t loca = tableOf(f, "loca"), glyf = tableOf(f, "glyf");
             // A glyph without an outline has equal start and end offsets in loca, so the first
             // pair that grows marks the first glyph with data. The loop has no other end and
             // relies on the font having such a glyph.
             for (std::uint32_t g = 0;; ++g)
                 if (u32(f, loca + 4 * (g + 1)) > u32(f, loca + 4 * g)) {
                     // The glyph header starts with a two-byte contour count, then xMin, hence the
                     // + 2.
                     put16(f, glyf + u32(f, loca + 4 * g) + 2, 0x7000);
                     return;
                 }
         },
         "inside out"},
        {"a cmap subtable past the end",
         [](std::string& f) {
             // The subtable count is at byte 2 and the 8-byte records start at byte 4, each with
             // its offset in the last four bytes. Every record is damaged, so it doesn't matter
             // which one the check reads first.
             const std::size_t cmap = tableOf(f, "cmap");
             for (std::uint32_t i = 0; i < u16(f, cmap + 2); ++i)
                 put32(f, cmap + 4 + 8 * i + 4, 0x7ffffff0u);
         },
         "past the end"},
    };
    for (const auto& c : cases) {
        std::string f = font;
        c.damage(f);
        std::string why;
        // A crash in the check ends the child and shows up in its outcome. What the child writes
        // to its own memory doesn't reach the parent, so the reason travels in the report.
        const ChildOutcome run = runInChild([&](std::string& report) {
            report = checkTrueType(f, why) ? "passed" : why;
            return 0;
        });
        ASSERT_TRUE(run.exitedWith(0)) << c.name << ": " << run.describe();
        EXPECT_NE(run.report.find(c.says), std::string::npos) << c.name << ": " << run.report;
    }
}

TEST(TrueTypeCheck, ACompositeGlyphMadeOfItselfIsRefused) {
    std::string f = readFont();
    ASSERT_FALSE(f.empty());
    // The first composite glyph of the font names itself as its first part.
    const std::size_t loca = tableOf(f, "loca"), glyf = tableOf(f, "glyf");
    const std::uint32_t glyphs = u16(f, tableOf(f, "maxp") + 4);
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        const std::uint32_t start = u32(f, loca + 4 * g), end = u32(f, loca + 4 * (g + 1));
        // A negative contour count marks a composite glyph. The size is tested first because an
        // empty glyph has no header to read.
        if (end > start && static_cast<std::int16_t>(u16(f, glyf + start)) < 0) {
            // Ten bytes of glyph header and two of flags come before the first part's glyph
            // number, so it sits at byte 12.
            put16(f, glyf + start + 12, g);
            std::string why;
            const ChildOutcome run = runInChild([&](std::string& report) {
                report = checkTrueType(f, why) ? "passed" : why;
                return 0;
            });
            ASSERT_TRUE(run.exitedWith(0)) << run.describe();
            EXPECT_NE(run.report.find("made of itself"), std::string::npos) << run.report;
            return;
        }
    }
    // Reached only when no composite was found, so the test cannot pass without having tried one.
    FAIL() << "no composite glyph in " << kFont;
}

TEST(TrueTypeCheck, MutatedFontsThatPassAreBakedWithoutACrash) {
    const std::string font = readFont();
    ASSERT_FALSE(font.empty());
    // Bytes overwritten in the tables stb_truetype reads: what passes the check must bake cleanly.
    std::vector<std::pair<std::size_t, std::size_t>> regions;
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
        regions.emplace_back(tableOf(font, tag), u32(font, entryOf(font, tag) + 12));
    // The header and table directory form a region too, so offsets and lengths get damaged as well
    // as table contents.
    regions.emplace_back(0, 12 + 16 * u16(font, 4));
    const ChildOutcome run = runInChild(
        [&](std::string& report) {
            // A fixed seed gives the same sequence of raw numbers in each run, so a failure can be
            // repeated.
            std::mt19937 rng(24);
            int passed = 0;
            for (int i = 0; i < 120; ++i) {
                std::string f = font;
                const auto& [at, length] = regions[rng() % regions.size()];
                const int bytes = 1 + static_cast<int>(rng() % 8);
                // The lower bound of 1 keeps the remainder defined for a table of length zero.
                for (int b = 0; b < bytes; ++b)
                    f[at + rng() % std::max<std::size_t>(length, 1)] = static_cast<char>(rng());
                std::string why;
                // Refused fonts are skipped. For the others the result of bake is ignored: a font
                // may fail to pack, but it must not bring the process down.
                if (checkTrueType(f, why)) {
                    ++passed;
                    bake(f);
                }
            }
            report = std::to_string(passed);
            return 0;
        },
        120.0);
    EXPECT_TRUE(run.exitedWith(0)) << run.describe();
}
