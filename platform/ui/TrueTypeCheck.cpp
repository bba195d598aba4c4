/*
 * Checks the structure of a font file before stb_truetype works on it, and reports the first
 * problem as a readable reason. checkTrueType() wraps the bytes in a Font and runs a Checker on
 * it. run() reads the table directory and records where the needed tables lie; header(),
 * metrics(), glyphs() and cmap() then follow in that order. The order matters: header() sets
 * locFormat_ and glyphCount_ for the later steps, and cmap() calls stb_truetype only once the
 * other tables have passed. A step that fails stores its reason through fail() and ends the run.
 */
#include "platform/ui/TrueTypeCheck.h"

#include <cstdint>
#include <fmt/format.h>
#include <stb_truetype.h>
#include <vector>

namespace {
// A view of the file's bytes, which it does not own, with big-endian reads. The readers do not
// test their position: the caller must have compared it with the file or table length first.
struct Font {
    const unsigned char* data;
    std::uint64_t size;

    // Subtracts instead of adding, so a huge `length` cannot wrap around. Of 100 bytes, 10 at 90
    // fit and 11 at 90 do not.
    bool has(std::uint64_t at, std::uint64_t length) const { return at <= size && length <= size - at; }
    std::uint32_t u8(std::uint64_t at) const { return data[at]; }
    std::uint32_t u16(std::uint64_t at) const { return (std::uint32_t{data[at]} << 8) | data[at + 1]; }
    // Narrowing to 16 bits brings out the sign: 0xFFFF reads as -1.
    std::int32_t s16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::uint64_t at) const { return (u16(at) << 16) | u16(at + 2); }
};

// A table's place in the file; `at` counts from the start of the file, even for a font inside a
// collection.
struct Table {
    std::uint64_t at = 0, length = 0;
    bool found = false;
};

/** The glyph data of glyph `g` as loca gives it: [start, end) inside glyf, or empty. */
struct GlyphSpan {
    std::uint64_t start = 0, end = 0;
};

class Checker {
public:
    // Both arguments are held by reference and must outlive the checker. `why` is written only on
    // failure.
    Checker(const Font& font, std::string& why) : f_(font), why_(why) {}

    bool run() {
        if (f_.size < 12) return fail(fmt::format("{} bytes are too short for a font", f_.size));
        std::uint64_t start = 0;
        if (f_.u32(0) == 0x74746366u) { // 'ttcf': a collection; its first font is the one baked
            if (!f_.has(0, 16) || f_.u32(8) == 0) return fail("a font collection without fonts");
            // Only the directory is looked for from this offset; the table offsets in it are used
            // as they stand.
            start = f_.u32(12);
            if (!f_.has(start, 12))
                return fail("the first font of the collection lies past the end of the file");
        }
        start_ = start;
        const std::uint32_t version = f_.u32(start);
        if (version == 0x4F54544Fu)
            return fail("CFF outlines (OTTO) are not read; a TrueType font is needed");
        if (version != 0x00010000u && version != 0x74727565u) return fail("not a TrueType font");
        const std::uint32_t tables = f_.u16(start + 4);
        // The directory is a 12-byte header and 16 bytes per table, so 10 tables need 172 bytes.
        if (!f_.has(start + 12, std::uint64_t{tables} * 16))
            return fail(fmt::format("its directory of {} tables runs past the end of the file", tables));
        for (std::uint32_t i = 0; i < tables; ++i) {
            const std::uint64_t entry = start + 12 + std::uint64_t{i} * 16;
            const std::uint64_t at = f_.u32(entry + 8), length = f_.u32(entry + 12);
            const std::string tag(reinterpret_cast<const char*>(f_.data + entry), 4);
            // Applies to every table listed, so an entry out of range refuses the font even if
            // that table is not needed here.
            if (!f_.has(at, length))
                return fail(
                    fmt::format("its {} table ({} bytes at {}) runs past the end of the file ({} bytes)", tag,
                                length, at, f_.size));
            // If a tag is listed twice, the first entry counts.
            for (auto& [name, table] : wanted())
                if (tag == name && !table->found) *table = Table{at, length, true};
        }
        for (auto& [name, table] : wanted())
            if (!table->found) return fail(fmt::format("it has no {} table", name));
        return header() && metrics() && glyphs() && cmap();
    }

private:
    // Pairs each needed tag with the member that receives its place. The order decides which
    // missing table is reported first.
    std::vector<std::pair<std::string, Table*>> wanted() {
        return {{"cmap", &cmap_}, {"head", &head_}, {"hhea", &hhea_}, {"hmtx", &hmtx_},
                {"maxp", &maxp_}, {"loca", &loca_}, {"glyf", &glyf_}};
    }

    bool fail(std::string text) {
        why_ = std::move(text);
        return false;
    }
    bool shortTable(const char* name, const Table& t, std::uint64_t needed) {
        return fail(fmt::format("its {} table has {} bytes, {} needed", name, t.length, needed));
    }

    bool header() {
        // The three minimum lengths cover the fields read at fixed offsets here and in metrics(),
        // such as the 16-bit values at 50 in head and at 34 in hhea.
        if (head_.length < 54) return shortTable("head", head_, 54);
        if (hhea_.length < 36) return shortTable("hhea", hhea_, 36);
        if (maxp_.length < 6) return shortTable("maxp", maxp_, 6);
        locFormat_ = f_.u16(head_.at + 50);
        // Format 0 stores glyph offsets in 16 bits and format 1 in 32 bits; span() and glyphs()
        // know only these two.
        if (locFormat_ > 1) return fail(fmt::format("its head table names loca format {}", locFormat_));
        glyphCount_ = f_.u16(maxp_.at + 4);
        if (glyphCount_ == 0) return fail("it has no glyphs");
        // The descent is normally negative: 800 and -200 make a height of 1000. stb_truetype
        // divides by this difference when scaling to a pixel height, so it must not be 0.
        const std::int32_t ascent = f_.s16(hhea_.at + 4), descent = f_.s16(hhea_.at + 6);
        if (ascent - descent <= 0)
            return fail(
                fmt::format("its line height (ascent {}, descent {}) is not above 0", ascent, descent));
        return true;
    }

    bool metrics() {
        // The first `longMetrics` glyphs have 4 bytes each, the rest only a 2-byte side bearing.
        // With 3 long metrics and 5 glyphs the table needs 4 * 3 + 2 * 2 = 16 bytes.
        const std::uint32_t longMetrics = f_.u16(hhea_.at + 34);
        if (longMetrics == 0) return fail("its hhea table names no horizontal metrics");
        const std::uint64_t needed = longMetrics >= glyphCount_
                                         ? 4ull * glyphCount_
                                         : 4ull * longMetrics + 2ull * (glyphCount_ - longMetrics);
        if (hmtx_.length < needed) return shortTable("hmtx", hmtx_, needed);
        return true;
    }

    // A glyph ends where the next entry of loca starts, so the table needs one entry more than
    // there are glyphs; glyphs() checks that before calling here. The short format stores half the
    // offset: 50 stands for byte 100.
    GlyphSpan span(std::uint32_t g) const {
        const std::uint64_t a = locFormat_ ? f_.u32(loca_.at + 4ull * g) : 2ull * f_.u16(loca_.at + 2ull * g);
        const std::uint64_t b =
            locFormat_ ? f_.u32(loca_.at + 4ull * (g + 1)) : 2ull * f_.u16(loca_.at + 2ull * (g + 1));
        return {a, b};
    }

    bool glyphs() {
        const std::uint64_t needed = (glyphCount_ + 1ull) * (locFormat_ ? 4 : 2);
        if (loca_.length < needed) return shortTable("loca", loca_, needed);
        state_.assign(glyphCount_, 0);
        // Goes through the whole font, not just the characters that get baked, since composites
        // may use any glyph as a part.
        for (std::uint32_t g = 0; g < glyphCount_; ++g)
            if (!glyph(g, 0)) return false;
        return true;
    }

    /** Glyph `g` reads inside glyf, and its composite parts too (no part contains itself). */
    bool glyph(std::uint32_t g, int depth) {
        // A part shared by several composites is walked only once. State 1 means that the glyph is
        // still being read further up the call chain, so it was reached through its own parts.
        if (state_[g] == 2) return true;
        if (state_[g] == 1 || depth > 16) return fail(fmt::format("glyph {} is made of itself", g));
        const GlyphSpan s = span(g);
        if (s.start > glyf_.length || s.end > glyf_.length)
            return fail(fmt::format("glyph {} lies past the end of its glyf table", g));
        if (s.start == s.end) { // an empty glyph (a space)
            state_[g] = 2;
            return true;
        }
        // The outline is read from its start to wherever it ends, bounded by the table.
        const std::uint64_t base = glyf_.at + s.start, end = glyf_.at + glyf_.length;
        if (base + 10 > end) return fail(fmt::format("glyph {} is cut short", g));
        // The baker sizes each glyph's place in the atlas from this box: one inside out breaks the packer.
        if (f_.s16(base + 2) > f_.s16(base + 6) || f_.s16(base + 4) > f_.s16(base + 8))
            return fail(fmt::format("glyph {} has a bounding box that is inside out", g));
        // Marked before the parts are followed: if glyph 5 uses 7 and 7 uses 5, the second visit
        // to 5 finds state 1 instead of recursing on.
        state_[g] = 1;
        // A negative count marks a glyph composed of other glyphs.
        const std::int32_t contours = f_.s16(base);
        const bool ok = contours >= 0 ? simple(g, base, end, static_cast<std::uint32_t>(contours))
                                      : composite(g, base, end, depth);
        if (!ok) return false;
        state_[g] = 2;
        return true;
    }

    // Walks the outline in its stored order: contour ends, instructions, flags, coordinates. The
    // coordinates are not decoded; their total size follows from the flags and is compared with
    // what is left of the table.
    bool simple(std::uint32_t g, std::uint64_t base, std::uint64_t end, std::uint32_t contours) {
        if (contours == 0) return true;
        std::uint64_t at = base + 10;
        if (at + 2ull * contours + 2 > end) return fail(fmt::format("glyph {} is cut short", g));
        // The last contour's entry is the index of the last point: 11 means 12 points.
        const std::uint64_t points = 1ull + f_.u16(at + 2ull * (contours - 1));
        at += 2ull * contours;
        // This may step past `end`; the tests below catch that before the next read.
        at += 2ull + f_.u16(at); // the instructions
        std::vector<unsigned char> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            if (at >= end) return fail(fmt::format("glyph {}'s points are cut short", g));
            const unsigned char flag = static_cast<unsigned char>(f_.u8(at++));
            flags.push_back(flag);
            // Bit 8 says that the next byte counts further repeats of this flag. Repeats beyond
            // the number of points are dropped.
            if (flag & 8) {
                if (at >= end) return fail(fmt::format("glyph {}'s points are cut short", g));
                for (std::uint32_t r = f_.u8(at++); r > 0 && flags.size() < points; --r)
                    flags.push_back(flag);
            }
        }
        std::uint64_t coordinates = 0;
        for (const unsigned char flag : flags) {
            // x takes one byte with bit 2 set, otherwise none with bit 16 and two without; y does
            // the same with bits 4 and 32. Flag 34 (2 + 32) therefore costs one byte for x and
            // none for y.
            coordinates += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
            coordinates += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
        }
        if (at > end || coordinates > end - at)
            return fail(fmt::format("glyph {}'s points are cut short", g));
        return true;
    }

    // Walks the list of parts and checks each part through glyph(), one level deeper. The parts'
    // sizes vary with their flags, so `at` has to be stepped through them one by one.
    bool composite(std::uint32_t g, std::uint64_t base, std::uint64_t end, int depth) {
        std::uint64_t at = base + 10;
        for (bool more = true; more;) {
            if (at + 4 > end) return fail(fmt::format("composite glyph {} is cut short", g));
            const std::uint32_t flags = f_.u16(at), part = f_.u16(at + 2);
            at += 4;
            if (!(flags & 2)) return fail(fmt::format("composite glyph {} places a part by its points", g));
            // Bit 1 makes the two offsets 16-bit instead of 8-bit; bits 8, 64 and 128 add one, two
            // or four scale values of 2 bytes. Flags 43 (1 + 2 + 8 + 32) give 4 + 4 + 2 = 10 bytes
            // for the part.
            at += (flags & 1) ? 4 : 2;
            at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (at > end) return fail(fmt::format("composite glyph {} is cut short", g));
            // stb_truetype reads the part's index as a signed number.
            if (part >= glyphCount_ || part >= 0x8000)
                return fail(fmt::format("composite glyph {} names glyph {} of {}", g, part, glyphCount_));
            if (!glyph(part, depth + 1)) return false;
            // Bit 32 announces another part after this one.
            more = (flags & 32) != 0;
        }
        return true;
    }

    // Chooses the character mapping, checks the extent of its format, and then looks up the baked
    // characters with stb_truetype itself.
    bool cmap() {
        if (cmap_.length < 4) return shortTable("cmap", cmap_, 4);
        const std::uint32_t count = f_.u16(cmap_.at + 2);
        if (cmap_.length < 4 + 8ull * count) return shortTable("cmap", cmap_, 4 + 8ull * count);
        std::uint64_t map = 0;
        for (std::uint32_t i = 0; i < count; ++i) { // the last usable record wins, as in stb_truetype
            const std::uint64_t record = cmap_.at + 4 + 8ull * i;
            const std::uint32_t platform = f_.u16(record), encoding = f_.u16(record + 2);
            // The record's offset counts from the start of the cmap table.
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
                map = cmap_.at + f_.u32(record + 4);
        }
        if (map == 0) return fail("its cmap has no Unicode mapping");
        if (!f_.has(map, 4)) return fail("its Unicode mapping lies past the end of the file");
        const std::uint32_t format = f_.u16(map);
        switch (format) {
        case 0:
            // The header has to lie in the file before the length in it can be read, hence two
            // tests in this order; the other formats follow the same pattern.
            if (!f_.has(map, 6) || !f_.has(map, f_.u16(map + 2)))
                return fail("its format 0 mapping is cut short");
            break;
        case 4:
            if (!format4(map)) return false;
            break;
        case 6:
            if (!f_.has(map, 10) || !f_.has(map, 10 + 2ull * f_.u16(map + 8)))
                return fail("its format 6 mapping is cut short");
            break;
        case 12:
        case 13:
            if (!f_.has(map, 16) || !f_.has(map, 16 + 12ull * f_.u32(map + 12)))
                return fail(fmt::format("its format {} mapping is cut short", format));
            break;
        default:
            return fail(fmt::format("its Unicode mapping is of format {}, which is not read", format));
        }
        // Every glyph the atlas bakes must be one the font has.
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, f_.data, static_cast<int>(start_)))
            return fail("stb_truetype does not take it");
        // Glyph 0, returned for a character that the font lacks, passes because header() requires
        // at least one glyph. The sign is tested first, as a negative index would turn into a huge
        // unsigned one.
        for (int c = 32; c <= 255; ++c)
            if (const int index = stbtt_FindGlyphIndex(&info, c);
                index < 0 || static_cast<std::uint32_t>(index) >= glyphCount_)
                return fail(fmt::format("its cmap maps U+{:04X} to glyph {} of {}", c, index, glyphCount_));
        return true;
    }

    // Checks a segmented mapping: its header, its four parallel arrays, and the glyph ids that
    // segments read from beyond them.
    bool format4(std::uint64_t map) {
        if (!f_.has(map, 14)) return fail("its format 4 mapping is cut short");
        // The segment count, search range and range shift are stored doubled, so they are halved
        // here.
        const std::uint32_t segments = f_.u16(map + 6) >> 1;
        const std::uint32_t range = f_.u16(map + 8) >> 1, selector = f_.u16(map + 10),
                            shift = f_.u16(map + 12) >> 1;
        if (segments == 0) return fail("its format 4 mapping has no segments");
        if (!f_.has(map, 16 + 8ull * segments)) return fail("its format 4 mapping is cut short");
        // The binary search stb_truetype runs follows these three numbers: they must be the standard ones.
        std::uint32_t power = 1, log = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log;
        }
        // For 39 segments the range must be 32, the selector 5 and the shift 39 - 32 = 7.
        if (range != power || selector != log || shift != segments - power)
            return fail("its format 4 mapping has a wrong search range");
        const std::uint64_t ends = map + 14, starts = map + 16 + 2ull * segments,
                            offsets = map + 16 + 6ull * segments;
        for (std::uint32_t s = 0; s < segments; ++s) {
            const std::uint32_t first = f_.u16(starts + 2ull * s), last = f_.u16(ends + 2ull * s),
                                offset = f_.u16(offsets + 2ull * s);
            // A zero offset means that glyph ids are computed from a delta, with no further table
            // to read. Otherwise there is one 2-byte id per character: a segment from 32 to 126
            // needs 2 * 94 + 2 = 190 bytes.
            if (offset == 0 || first > last) continue;
            // Glyph ids of this segment are read from offset + 2 * (c - first) past the segment's own entry.
            if (!f_.has(offsets + 2ull * s + offset, 2ull * (last - first) + 2))
                return fail(fmt::format("its format 4 segment {} reads past the end of the file", s));
        }
        return true;
    }

    const Font& f_;
    std::string& why_;
    Table cmap_, head_, hhea_, hmtx_, maxp_, loca_, glyf_;
    std::uint64_t start_ = 0;
    std::uint32_t locFormat_ = 0, glyphCount_ = 0;
    std::vector<unsigned char> state_; // per glyph: 0 unseen, 1 being read, 2 sound
};
} // namespace

bool checkTrueType(std::string_view bytes, std::string& why) {
    // stb_truetype takes offsets into the file as int, so positions have to fit in 31 bits.
    if (bytes.size() > 0x7fffffffu) {
        why = "too large a file for a font";
        return false;
    }
    const Font font{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
    return Checker(font, why).run();
}
