// The program-binary cache: the main menu drawn with programs loaded from binaries kept by an earlier start
// shows the same pixels as with compiled ones, and kept files that do not fit (truncated, of another
// program, damaged, too big) are passed over silently: the programs compile and drawing goes on.
#include "game/GameCommands.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/gles3/GlProgramCache.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// What a start leaves to compare, copied out because its engine is gone when startWith returns. A
// start whose window fails to open leaves these defaults.
struct Start {
    std::vector<std::uint8_t> rgba; // the menu's third frame
    int loaded = 0, stored = 0;
    bool enabled = false;
    std::vector<std::string> warnings;
};

/** A start of the game drawn offscreen with its program cache in `folder` ("" for none): the main menu. */
Start startWith(const std::string& folder) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Start s;
    TestEngine engine;
    registerGame(engine.registry);
    WindowPresenter& screen = engine.service<WindowPresenter>();
    screen.setProgramCacheFolder(folder);
    std::string why;
    EXPECT_TRUE(screen.open(WindowOptions{}, why)) << why;
    // The failure is recorded above; without a window there is no renderer to ask, so the empty
    // result goes back.
    if (!screen.isOpen()) return s;
    ScenarioRunner runner(engine);
    registerGameCommands(runner);
    std::ostringstream err;
    EXPECT_EQ(runner.runText("load 0\nframe 3\n", "cache.scn", err), ScenarioRunner::passed) << err.str();
    EXPECT_TRUE(screen.renderer()->readPixels(1280, 720, s.rgba));
    // The cache belongs to the renderer, so its counts are copied before the window closes.
    const GlProgramCache& cache = screen.renderer()->programCache();
    s.enabled = cache.enabled();
    s.loaded = cache.loaded();
    s.stored = cache.stored();
    for (const LogLine& l : engine.log.lines())
        if (l.level == LogLine::Level::Warning) s.warnings.push_back(l.text);
    screen.close();
    return s;
}

// Reads each entry of the folder whole. The map orders them by path, which gives each file a fixed
// next one for the swap below. A missing folder throws, so both tests call this only after a start
// with an enabled cache.
std::map<fs::path, std::string> filesOf(const fs::path& dir) {
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        // istreambuf_iterator takes the bytes as they are, where formatted reading would drop
        // whitespace; {} is the end of the stream.
        files[e.path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void write(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the next start reads them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The process id keeps runs side by side out of each other's folder. SetUp only removes: the
// folder must not exist until a start with a cache makes it.
struct ProgramCacheTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("shoreline_program_cache-" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};
} // namespace

TEST(ProgramCacheKeys, EveryPartOfTheSourcesChangesTheKeyAndTheFile) {
    const GlProgramCache cache("/tmp/cache");
    struct Case {
        const char *vertex, *fragment, *defines;
    };
    // Each case after the first differs from it in one way. The last holds the same text as the
    // first when joined end to end, with one '#' moved from the fragment to the vertex source, so
    // a key made of the bare joined text would not tell them apart.
    const Case cases[] = {
        {"#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() {}\n", ""},
        {"#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() {}\n", "#define SEA 1\n"},
        {"#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() {}\n", "#define UNLIT 1\n"},
        {"#version 300 es\nvoid main() { }\n", "#version 300 es\nvoid main() {}\n", ""},
        {"#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() { }\n", ""},
        {"#version 300 es\nvoid main() {}\n#", "version 300 es\nvoid main() {}\n", ""}, // text moved across
    };
    std::vector<std::string> keys, paths;
    for (const Case& c : cases) {
        const std::string key = cache.keyFor(c.vertex, c.fragment, c.defines);
        EXPECT_EQ(key, cache.keyFor(c.vertex, c.fragment, c.defines)) << "a key is the same every time";
        // Each key is held against all earlier ones, so six cases make 15 pairs.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_NE(key, keys[i]) << c.vertex << c.fragment << c.defines;
            EXPECT_NE(cache.pathFor(key), paths[i]);
        }
        keys.push_back(key);
        paths.push_back(cache.pathFor(key));
        EXPECT_EQ(fs::path(paths.back()).parent_path(), fs::path("/tmp/cache"));
    }
}

TEST_F(ProgramCacheTest, ProgramsLoadedFromTheCacheDrawTheSamePixelsAsCompiledOnes) {
    const Start compiled = startWith("");
    EXPECT_FALSE(compiled.enabled) << "no folder, no cache";
    EXPECT_EQ(compiled.stored, 0);
    ASSERT_FALSE(fs::exists(dir));

    const Start first = startWith(dir.string());
    if (!first.enabled) GTEST_SKIP() << "the driver offers no program binary formats";
    EXPECT_EQ(first.loaded, 0) << "an empty cache loads nothing";
    EXPECT_GE(first.stored, 3) << "the lit, sky and widget programs at least";
    ASSERT_EQ(static_cast<int>(filesOf(dir).size()), first.stored) << "one file a program, no temporary left";

    const Start second = startWith(dir.string());
    EXPECT_EQ(second.loaded, first.stored) << "every kept program is loaded";
    EXPECT_EQ(second.stored, 0) << "nothing compiled, nothing written";
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(second.warnings.empty()) << second.warnings.front();
    ASSERT_EQ(second.rgba.size(), compiled.rgba.size());
    EXPECT_TRUE(second.rgba == compiled.rgba) << "the loaded programs draw what the compiled ones draw";
    EXPECT_TRUE(first.rgba == compiled.rgba);
}

TEST_F(ProgramCacheTest, KeptFilesThatDoNotFitAreCompiledAgainSilently) {
    const Start compiled = startWith("");
    const Start first = startWith(dir.string());
    if (!first.enabled) GTEST_SKIP() << "the driver offers no program binary formats";
    // The undamaged bytes: each damage is made from this copy, not from what the round before left
    // in the folder.
    const std::map<fs::path, std::string> good = filesOf(dir);
    // With a single file the swap below would give it back its own bytes.
    ASSERT_GE(good.size(), 2u);

    struct Damage {
        const char* what;
        void (*apply)(const std::map<fs::path, std::string>& good);
    };
    const Damage damages[] = {
        {"truncated",
         [](const auto& good) {
             for (const auto& [path, bytes] : good)
                 write(path, bytes.substr(0, bytes.size() / 2));
         }},
        {"of another key (each program's file holds the next one's)",
         [](const auto& good) {
             // Contents move round by one: files A, B, C get the bytes of B, C, A, each file whole
             // but under a key that is not its own.
             for (auto it = good.begin(); it != good.end(); ++it) {
                 const auto next = std::next(it) == good.end() ? good.begin() : std::next(it);
                 write(it->first, next->second);
             }
         }},
        {"the driver's binary damaged under the right key",
         [](const auto& good) {
             for (const auto& [path, bytes] : good) {
                 std::string damaged = bytes;
                 // Only the last quarter changes: of 4000 bytes, 3000 to 3999 are flipped with a
                 // mask that is not zero, so each of them differs.
                 for (std::size_t i = damaged.size() - damaged.size() / 4; i < damaged.size(); ++i)
                     damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
                 write(path, damaged);
             }
         }},
        {"empty",
         [](const auto& good) {
             for (const auto& entry : good)
                 write(entry.first, "");
         }},
        {"above the size limit",
         [](const auto& good) {
             for (const auto& [path, bytes] : good) {
                 write(path, bytes);
                 // Growing fills with zeros, so the file still begins with its good bytes and is
                 // one byte over the limit.
                 fs::resize_file(path, GlProgramCache::maxFileBytes + 1);
             }
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        d.apply(good);
        const Start damaged = startWith(dir.string());
        EXPECT_EQ(damaged.loaded, 0);
        EXPECT_EQ(damaged.stored, first.stored) << "each program compiled and kept again";
        EXPECT_TRUE(damaged.warnings.empty()) << damaged.warnings.front();
        EXPECT_TRUE(damaged.rgba == compiled.rgba) << "the menu draws as ever";
        // A second start in the same folder shows that the start before replaced the misfits with
        // files that load.
        const Start repaired = startWith(dir.string());
        EXPECT_EQ(repaired.loaded, first.stored) << "the files written again load";
        EXPECT_TRUE(repaired.rgba == compiled.rgba);
    }
}
