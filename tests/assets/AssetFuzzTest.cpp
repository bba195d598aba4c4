// A bounded mutation fuzzer for the binary assets: meshes (.glb), pictures and height fields (PNG), sound
// clips (WAV) and fonts (TrueType). Seeds are the game's own files and the system's DejaVu Sans; each case
// mutates one seed (bit flips, extreme 16- and 32-bit words, cut and repeated ranges, splices, and for a mesh
// hostile numbers in its JSON chunk) and reads it as the game does. Every 25th case is also drawn in an
// offscreen window (a scene that shows the mutated mesh, height field, sprite or font). A case passes when
// reading returns, with a result or a reason. The cases run in a child process: a crash or a hang there is
// counted, its input saved next to the test's temporary files, and fuzzing goes on in a fresh child.
//
// SHORELINE_ASSET_FUZZ_SECONDS (default 8) bounds the time, SHORELINE_FUZZ_SEED (default 1) picks the cases.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_truetype.h>
#include <sys/mman.h>

#include "platform/audio/AudioClip.h"
#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/gles3/MeshData.h"
#include "platform/heightfield/HeightGrid.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/TrueTypeCheck.h"
#include "platform/window/WindowPresenter.h"
#include "tests/core/ChildProcess.h"
#include "tests/support/TestEngine.h"

namespace fs = std::filesystem;

namespace {
// 4 MiB, the room for one input in the shared block. Seeds taken from the content folder are below
// half of it and bytes() cuts its result to it. glbJson() adds at most 60 bytes: three numbers
// grown by 19 characters each, and 3 of padding.
constexpr std::size_t maxInput = 4 << 20;
// The values index the two tables below and the list of seeds, so a new kind goes before KindCount
// and gets an entry in both tables, in the same order.
enum Kind : std::uint32_t { Mesh, Picture, Sound, Font, KindCount };
const char* const kindNames[] = {"mesh", "picture", "sound", "font"};
const char* const kindExtensions[] = {".glb", ".png", ".wav", ".ttf"};

// Lives in memory shared between the test and its children, and is read by the test after a child
// has died. It therefore holds plain numbers and an array: a std::string would point into the dead
// child's own heap.
struct FuzzShared {
    std::uint64_t cases;
    std::uint64_t accepted; // cases read as a usable asset
    std::uint64_t drawn;
    std::uint32_t kind;
    std::uint32_t length;
    // Not terminated; `length` says how many bytes belong to the current case.
    char input[maxInput];
};

// An unset variable and an empty one both give the fallback.
double envNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atof(text) : fallback;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> seedsOf(Kind kind) {
    std::vector<std::string> seeds;
    if (kind == Font) {
        seeds.push_back(readFile(fs::path(SHORELINE_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf"));
        return seeds;
    }
    // Files of half the limit or more are left out, which leaves room for mutations that lengthen
    // a seed. The iterator's order isn't specified, so the same fuzz seed may meet the files in
    // another order on another machine.
    for (const auto& entry : fs::recursive_directory_iterator(SHORELINE_CONTENT_DIR))
        if (entry.is_regular_file() && entry.path().extension() == kindExtensions[kind] &&
            entry.file_size() < maxInput / 2)
            seeds.push_back(readFile(entry.path()));
    return seeds;
}

/** One file in memory, read as content: what the loaders get. */
class OneFile : public ContentReader {
public:
    // std::less<> lets find take a string_view directly, without building a std::string for every
    // lookup.
    std::map<std::string, std::string, std::less<>> files;
    bool exists(std::string_view relative) const override { return files.find(relative) != files.end(); }
    // On a missing file `out` keeps its old value and `error` gets the reason, in which the path
    // starts with "content/".
    bool readText(std::string_view relative, std::string& out, std::string& error) const override {
        const auto it = files.find(relative);
        if (it == files.end()) {
            error = displayName(relative) + ": no such file";
            return false;
        }
        out = it->second;
        return true;
    }
    std::string displayName(std::string_view relative) const override {
        return "content/" + std::string(relative);
    }
    std::string location() const override { return "memory"; }
};

struct Mutator {
    // Every random choice draws from this one generator, so adding or reordering a pick changes
    // all the cases that follow for a given seed.
    std::mt19937 rng;
    // A number from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to the
    // largest size_t.
    std::size_t pick(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }

    // Applies one to four mutations in a row. The position is drawn anew in each round because the
    // length may have changed, and the loop ends early when a cut leaves nothing.
    void bytes(std::string& s, const std::vector<std::string>& seeds) {
        // Values at the edges of signed and unsigned 8-, 16- and 32-bit numbers, where sizes and
        // offsets tend to overflow or change sign.
        static const std::uint32_t words[] = {0u,          1u,          0x7fu,       0x80u,
                                              0xffu,       0x7fffu,     0x8000u,     0xffffu,
                                              0x7fffffffu, 0x80000000u, 0xfffffff0u, 0xffffffffu};
        const int rounds = 1 + static_cast<int>(pick(4));
        for (int r = 0; r < rounds && !s.empty(); ++r) {
            const std::size_t at = pick(s.size());
            switch (pick(7)) {
            case 0:
                // Flips exactly one of the eight bits.
                s[at] ^= static_cast<char>(1 << pick(8));
                break;
            case 1:
                s[at] = static_cast<char>(pick(256));
                break;
            case 2: { // a 32-bit word, either byte order, or a 16-bit one
                const std::uint32_t w = words[pick(std::size(words))];
                const bool big = pick(2) == 0, half = pick(3) == 0;
                const std::size_t n = half ? 2 : 4;
                // Stops at the end of the string: a 32-bit word placed two bytes before it writes
                // just its first two bytes.
                for (std::size_t k = 0; k < n && at + k < s.size(); ++k) {
                    // For four bytes the shifts run 24, 16, 8, 0 in big-endian order and 0, 8, 16,
                    // 24 in little-endian order. A 16-bit word uses the low half alone, so
                    // 0x80000000 becomes two zero bytes.
                    const std::size_t shift = 8 * (big ? n - 1 - k : k);
                    s[at + k] = static_cast<char>((w >> shift) & 0xff);
                }
                break;
            }
            case 3: // cut short
                s.resize(at);
                break;
            case 4: // a range dropped
                // erase stops at the end by itself, so the count may reach past it.
                s.erase(at, 1 + pick(64));
                break;
            case 5: { // a range repeated
                // Copied out first, because the insertion moves the bytes it came from. It may
                // land anywhere, the very end included.
                const std::string part = s.substr(at, 1 + pick(512));
                s.insert(pick(s.size() + 1), part);
                break;
            }
            default: { // a range of another seed of the same kind
                const std::string& other = seeds[pick(seeds.size())];
                // May equal the other seed's size, which gives an empty piece: the range is then
                // dropped with nothing in its place. A replaced length of 0 turns the step into a
                // plain insertion.
                const std::size_t from = pick(other.size() + 1);
                if (at < s.size()) s.replace(at, pick(256), other.substr(from, 1 + pick(1024)));
                break;
            }
            }
        }
        if (s.size() > maxInput) s.resize(maxInput);
    }

    /** A .glb whose JSON chunk has some number replaced by a hostile one, the chunk lengths kept true. */
    void glbJson(std::string& s) {
        // A .glb starts with a 12-byte header followed by 8 bytes of chunk length and type, so the
        // JSON text begins at byte 20. Anything shorter or without the magic is left as it is.
        if (s.size() < 20 || std::memcmp(s.data(), "glTF", 4) != 0) return;
        // Copies the bytes in the host's order. The file format is little-endian, so this and the
        // lengths written back below count on a little-endian machine.
        const auto le32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, s.data() + at, 4);
            return v;
        };
        const std::uint32_t length = le32(12);
        // Widened before the addition, as a length near 2^32 would otherwise wrap and pass the
        // test.
        if (20 + static_cast<std::size_t>(length) > s.size()) return;
        std::string json = s.substr(20, length);
        // Negative numbers, small indices that may lie past the end of a list, and values around
        // the limits of 16, 32 and 64 bits. 18446744073709551600 is 2^64 - 16: adding a small
        // count to it in 64 bits wraps round to a small number.
        static const char* const hostile[] = {"-1",
                                              "-7",
                                              "9",
                                              "99",
                                              "65536",
                                              "4294967295",
                                              "4294967296",
                                              "18446744073709551615",
                                              "18446744073709551600",
                                              "1e300",
                                              "0"};
        for (int r = 1 + static_cast<int>(pick(3)); r > 0; --r) {
            // Searches from a random place, and from the start if no digit follows. The hit may be
            // a digit inside a name or the middle of a number: from the 2 in 5126, putting in -1
            // leaves 51-1, so broken JSON is among the cases too.
            std::size_t at = json.find_first_of("0123456789", pick(json.size()));
            if (at == std::string::npos) at = json.find_first_of("0123456789");
            if (at == std::string::npos) break;
            const std::size_t end = json.find_first_not_of("0123456789.eE+-", at);
            json.replace(at, end - at, hostile[pick(std::size(hostile))]);
        }
        // glTF wants chunks whose length is a multiple of four, and JSON chunks padded with
        // spaces.
        while (json.size() % 4)
            json += ' ';
        // Puts the file together again: the old header, the new chunk length and type, the altered
        // text, then whatever followed the chunk, such as the binary buffer.
        std::string out = s.substr(0, 12);
        const std::uint32_t newLength = static_cast<std::uint32_t>(json.size());
        out.append(reinterpret_cast<const char*>(&newLength), 4);
        out.append("JSON");
        out += json;
        out += s.substr(20 + length);
        const std::uint32_t total = static_cast<std::uint32_t>(out.size());
        // Bytes 8 to 11 hold the length of the whole file. With both lengths right, the reader
        // gets to the altered numbers instead of stopping at a mismatch.
        std::memcpy(out.data() + 8, &total, 4);
        s = out;
    }
};

/** What the font atlas does with a font that passes: Latin-1 packed into an atlas. */
void bake(const std::string& ttf) {
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    stbtt_fontinfo info;
    // A negative offset means that the data isn't a font stb_truetype recognises. Leaving here
    // isn't a failure: the case passes as long as the call returns.
    if (stbtt_GetFontOffsetForIndex(data, 0) < 0 || !stbtt_InitFont(&info, data, 0)) return;
    std::vector<unsigned char> alpha(256 * 256);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), 256, 256, 0, 1, nullptr)) return;
    // One entry for each of the 224 characters from 32 to 255. Its size must match num_chars
    // below, since the packer writes through the bare pointer.
    std::vector<stbtt_packedchar> chars(224);
    stbtt_pack_range range{};
    range.font_size = 12.0f;
    range.first_unicode_codepoint_in_range = 32;
    range.num_chars = 224;
    range.chardata_for_range = chars.data();
    // The result is ignored: glyphs that don't fit into the 256 by 256 atlas are no concern here,
    // reading their outlines is.
    stbtt_PackFontRanges(&pack, data, 0, &range, 1);
    stbtt_PackEnd(&pack);
}

/** Reads `bytes` as an asset of `kind`, as the game's loaders do; true when it is usable. */
bool readAsset(Kind kind, const std::string& bytes) {
    OneFile content;
    std::string why;
    switch (kind) {
    case Mesh: {
        content.files["meshes/fuzz.glb"] = bytes;
        MeshData mesh;
        const bool ok = loadGltfMesh(content, "meshes/fuzz.glb", mesh, why);
        return ok;
    }
    case Picture: {
        content.files["heightfields/fuzz.png"] = bytes;
        HeightGrid grid;
        const bool field = readHeightGrid(content, "heightfields/fuzz.png", 0, grid, why);
        // checkImageDecodes stands on the left of && so that it runs even when the height grid was
        // refused. Every picture thus goes through both readers, and is usable when both accept
        // it.
        return checkImageDecodes(bytes, why) && field;
    }
    case Sound:
        return AudioClip::fromBytes(bytes, "content/audio/fuzz.wav", "fuzz", &why) != nullptr;
    default:
        // The check has to come before bake(), because stb_truetype follows the offsets in the
        // font without testing them against the data's size.
        if (!checkTrueType(bytes, why)) return false;
        bake(bytes);
        return true;
    }
}

/** An offscreen window over a content folder of its own, into which each drawn case writes its files. */
struct Drawer {
    fs::path folder;
    std::unique_ptr<TestEngine> engine;
    // Stays false when the window can't be opened. draw() then returns at once, and the cases are
    // still read.
    bool open = false;
    int serial = 0;

    // The folders and the two JSON files are written before the engine is made, since it is handed
    // this folder as its content.
    explicit Drawer(const fs::path& where) : folder(where) {
        for (const char* sub : {"scenes", "meshes", "heightfields", "sprites", "fonts", "audio"})
            fs::create_directories(folder / sub);
        std::ofstream(folder / "build.json") << R"({"scenes": []})";
        std::ofstream(folder / "materials.json") << R"({"Default": {"colour": [1, 1, 1, 1]}})";
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameEngineOptions options;
        options.storePath = ":memory:";
        options.contentDir = folder.string();
        engine = std::make_unique<TestEngine>(options);
        std::string why;
        open = engine->service<WindowPresenter>().open(WindowOptions{}, why);
    }

    /** A scene that shows the asset, loaded and drawn for one frame; the scene may be refused. */
    void draw(Kind kind, const std::string& bytes) {
        if (!open || kind == Sound) return;
        // A new name for every drawn case, so that nothing loaded under an earlier name can be
        // shown in its place.
        const std::string name = "fuzz" + std::to_string(++serial);
        // Pictures go to sprites when the serial is odd and to heightfields when it is even. The
        // serial counts meshes and fonts as well, so pictures don't strictly alternate.
        const char* sub = kind == Mesh   ? "meshes"
                          : kind == Font ? "fonts"
                          : serial % 2   ? "sprites"
                                         : "heightfields";
        std::ofstream(folder / sub / (name + kindExtensions[kind]), std::ios::binary) << bytes;
        // One scene object as JSON, chosen by kind: a renderer for meshes and height fields, or a
        // canvas with a child for sprites and fonts. The closing brackets must match what the
        // opening text of the same branch left open.
        std::string shown;
        if (kind == Mesh)
            shown =
                R"({"name": "Shown", "components": [{"type": "MeshRenderer", "fields": {"mesh": "named", "meshName": ")" +
                name + R"("}}]})";
        else if (kind == Picture && std::string(sub) == "heightfields")
            shown =
                R"({"name": "Shown", "components": [{"type": "MeshRenderer", "fields": {"mesh": "heightfield", "meshName": ")" +
                name + R"(", "size": [10, 2, 10]}}]})";
        else
            shown =
                R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Shown", "components": [{"type": "RectTransform"}, )" +
                (kind == Font
                     ? R"({"type": "Text", "fields": {"text": "Fuzz ÅÉ", "fontSize": 30, "font": ")" + name +
                           R"("}})"
                     : R"({"type": "Image", "fields": {"sprite": ")" + name + R"("}})") +
                "]}]}";
        const std::string scene =
            R"({"objects": [{"name": "Cam", "transform": {"position": [5, 6, -8]}, "components": [{"type": "Camera", "fields": {"isMain": true}}]}, {"name": "Sun", "components": [{"type": "Light"}]}, )" +
            shown + "]}";
        std::ofstream(folder / "scenes" / (name + ".json")) << scene;
        std::string error;
        // A refused scene is an accepted outcome, so `error` isn't looked at. A frame is run just
        // for scenes that loaded.
        if (engine->service<SceneManager>().loadSceneFile("scenes/" + name + ".json", name, -1, &error))
            engine->runFrame(1.0f / 60.0f);
        // The captured messages would otherwise pile up over a long run.
        engine->log.clearCapture();
    }
};

// The body of one child: makes, records and reads cases until the common deadline. Returning 0
// tells the test that time ran out without a crash.
int fuzzUntil(std::chrono::steady_clock::time_point until, unsigned seed, FuzzShared& shared,
              const std::vector<std::vector<std::string>>& seeds, const fs::path& drawFolder) {
    Mutator m{std::mt19937(seed)};
    Drawer drawer(drawFolder);
    // Counts this child's cases alone, unlike shared.cases, which goes on over all children.
    std::uint64_t local = 0;
    while (std::chrono::steady_clock::now() < until) {
        const Kind kind = static_cast<Kind>(m.pick(KindCount));
        if (seeds[kind].empty()) continue;
        std::string input = seeds[kind][m.pick(seeds[kind].size())];
        // Half of the meshes get hostile numbers inside a well-formed container, the other half
        // raw damage as the other kinds do.
        if (kind == Mesh && m.pick(2) == 0)
            m.glbJson(input);
        else
            m.bytes(input, seeds[kind]);
        // Kind, length and bytes are stored before the input is read. If reading or drawing it
        // kills the process, the test finds the culprit here.
        shared.kind = kind;
        shared.length = static_cast<std::uint32_t>(input.size());
        std::memcpy(shared.input, input.data(), input.size());
        if (readAsset(kind, input)) ++shared.accepted;
        // Cases 25, 50, 75 and so on. If a sound falls on one of these, nothing is drawn until the
        // next multiple.
        if (++local % 25 == 0 && kind != Sound) {
            drawer.draw(kind, input);
            ++shared.drawn;
        }
        // Counted last, so a case that crashes isn't among the finished ones.
        ++shared.cases;
    }
    return 0;
}
} // namespace

TEST(AssetFuzzTest, MutatedMeshesPicturesSoundsAndFontsAreReadOrRefusedAndNeverCrash) {
    const double seconds = envNumber("SHORELINE_ASSET_FUZZ_SECONDS", 8.0);
    const unsigned baseSeed = static_cast<unsigned>(envNumber("SHORELINE_FUZZ_SEED", 1.0));
    std::vector<std::vector<std::string>> seeds;
    // Filled in the order of Kind, so that seeds[kind] holds the files of that kind.
    for (std::uint32_t k = 0; k < KindCount; ++k) {
        seeds.push_back(seedsOf(static_cast<Kind>(k)));
        ASSERT_FALSE(seeds.back().empty()) << "no " << kindNames[k] << " seeds";
    }
    // MAP_SHARED makes a child's writes visible to this process, and the mapping must exist before
    // the first child starts. Private memory would still hold the old values after a crash.
    void* memory =
        ::mmap(nullptr, sizeof(FuzzShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto& shared = *static_cast<FuzzShared*>(memory);
    shared.cases = shared.accepted = shared.drawn = 0;
    // The process id keeps two runs on the same machine out of each other's folder.
    const fs::path drawFolder =
        fs::temp_directory_path() / ("shoreline-asset-fuzz-" + std::to_string(::getpid()));

    const auto start = std::chrono::steady_clock::now();
    // One deadline for all children: a child started after a crash gets the time that is left, not
    // the full time again.
    const auto until = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    std::vector<std::string> crashes;
    for (unsigned child = 0; std::chrono::steady_clock::now() < until; ++child) {
        // A crashed child leaves its drawn files behind, and the next one numbers its files from 1
        // again.
        fs::remove_all(drawFolder);
        const ChildOutcome run = runInChild(
            [&](std::string&) {
                // Each child gets a seed of its own, or it would run straight into the same crash.
                // Base seed 1 gives 7919, 7920 and so on, base seed 2 starts at 15838; with at
                // most 20 children the ranges don't meet.
                return fuzzUntil(until, baseSeed * 7919u + child, shared, seeds, drawFolder);
            },
            seconds + 60.0);
        // The child worked until the deadline. Any other ending, a crash or the time limit of
        // `seconds` plus 60, is recorded below.
        if (run.exitedWith(0)) break;
        // The kind is reduced to a valid index because a crashing child may have overwritten the
        // shared block. The extension lets the saved file be opened as the asset it came from.
        const fs::path saved =
            fs::temp_directory_path() / ("shoreline-asset-fuzz-crash-" + std::to_string(crashes.size()) +
                                         kindExtensions[shared.kind % KindCount]);
        std::ofstream(saved, std::ios::binary).write(shared.input, shared.length);
        crashes.push_back(std::string(kindNames[shared.kind % KindCount]) + ": " +
                          run.describe().substr(0, 300) + ", input saved as " + saved.string());
        // A fault that nearly every input triggers would otherwise fill the disk with saved files.
        if (crashes.size() >= 20) break;
    }
    fs::remove_all(drawFolder);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "asset fuzz: " << shared.cases << " cases in " << elapsed << " s ("
              << static_cast<long>(static_cast<double>(shared.cases) / std::max(elapsed, 1e-9))
              << " per second; " << shared.accepted << " read as usable, " << shared.drawn
              << " drawn offscreen), " << crashes.size() << " crashes\n";
    // Reported after the summary, one failure for each crash, so that the counts are printed in
    // either case.
    for (const std::string& c : crashes)
        ADD_FAILURE() << c;
    ::munmap(memory, sizeof(FuzzShared));
}
