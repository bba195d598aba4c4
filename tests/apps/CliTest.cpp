// The command line, run as the real executable: it is checked whole before anything touches the disk.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

/** Runs the shoreline executable with `args` and $SHORELINE_STORE = `storeEnv`; its output in the report. */
static ChildOutcome shoreline(const std::vector<std::string>& args, const std::string& storeEnv) {
    // The lambda runs in the child, so the environment change and the execv leave the test process
    // as it was. An empty `storeEnv` sets the variable to an empty string; it doesn't unset it.
    return runInChild(
        [&](std::string&) {
            ::setenv("SHORELINE_STORE", storeEnv.c_str(), 1);
            // execv wants an array of mutable char pointers, which `args` can't give because it is
            // const. The pointers lead into `program` and `copies`, so both must stay alive and
            // unchanged until the call.
            std::vector<char*> argv;
            std::string program = SHORELINE_EXECUTABLE;
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies)
                argv.push_back(a.data());
            // execv finds the end of the list by this null pointer, as it is given no count.
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            // Reached when execv failed, since on success it doesn't return. The tests expect 0, 1
            // or 2, so an executable that didn't start can't be mistaken for one of those results.
            return 127;
        },
        120.0); // a hang guard: check plays every level and lays out every screen, slow on a loaded machine
}

TEST(CliTest, MalformedCommandLinesTouchNoFile) {
    struct Case {
        std::vector<std::string> args; // "@" stands for the store path
    };
    // Several cases put a well-formed --store before the fault. A parser that opened the store as
    // soon as it met the option would already have made the folder by the time it reached the bad
    // word.
    const Case cases[] = {
        {{"store", "bogus"}},
        {{"store"}},
        {{"store", "get"}},
        {{"store", "list", "extra"}},
        {{"store", "set", "Money", "12x"}},
        {{"--store", "@", "store", "bogus"}},
        {{"--store", "@", "store", "set", "Money"}},
        {{"--store", "@", "--content=", "store", "list"}},
        {{"--store", "@", "--bogus", "store", "list"}},
        {{"--store", "@", "playtest", "43"}},
        {{"--store", "@", "playtest", "Nowhere"}},
        {{"--store", "@", "store", "export"}},
        {{"--store", "@", "store", "import", "a.json", "b.json"}},
        {{"--store", "@", "replay"}},
        {{"--store", "@", "--record", "x.replay", "run", "a.scn", "b.scn"}},
    };
    for (const Case& c : cases) {
        // A new folder for every case, so that files made by one case can't make the next one
        // fail.
        StoreTestFolder folder;
        // The parent folder "sub" doesn't exist yet. Looking for it afterwards catches a store
        // file as well as a folder made in preparation for one.
        const std::string store = folder.file("sub/settings.db");
        std::vector<std::string> args = c.args;
        std::string shown;
        for (std::string& a : args) {
            // Replaced when it is the whole argument: {"--store", "@", "replay"} runs as --store
            // <folder>/sub/settings.db replay.
            if (a == "@") a = store;
            shown += a + " ";
        }
        SCOPED_TRACE(shown);
        // The path also goes in through the environment, so the cases without --store are held to
        // the same rule.
        const ChildOutcome run = shoreline(args, store);
        // 2 is the code for a command line that can't be used; work that was started and failed
        // ends with 1, as in the import test below.
        EXPECT_TRUE(run.exitedWith(2)) << run.describe();
        EXPECT_FALSE(fs::exists(folder.file("sub"))) << "a folder or store file was made";
    }
}

TEST(CliTest, StoreExportAndImportMoveTheSave) {
    StoreTestFolder folder;
    // Two stores in separate folders: what arrives in the second can have come through the
    // exported file alone.
    const std::string from = folder.file("from/settings.db"), to = folder.file("to/settings.db");
    const std::string save = folder.file("save.json"), damaged = folder.file("damaged.json");
    ASSERT_TRUE(shoreline({"--store", from, "store", "set", "Money", "4200"}, "").exitedWith(0));
    ASSERT_TRUE(shoreline({"--store", from, "store", "set", "Vehicle05", "1"}, "").exitedWith(0));
    const ChildOutcome exported = shoreline({"--store", from, "store", "export", save}, "");
    ASSERT_TRUE(exported.exitedWith(0)) << exported.describe();

    // A value that differs from the saved one, so that both outcomes show: 7 must outlive the
    // refused import and give way to 4200 in the good one.
    ASSERT_TRUE(shoreline({"--store", to, "store", "set", "Money", "7"}, "").exitedWith(0));
    std::ifstream in(save);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without its last five bytes the save is cut off before its end. The unnamed stream closes at
    // the end of this statement, so the file is complete on disk before the child opens it.
    std::ofstream(damaged) << text.substr(0, text.size() - 5);
    const ChildOutcome refused = shoreline({"--store", to, "store", "import", damaged}, "");
    EXPECT_TRUE(refused.exitedWith(1)) << refused.describe();
    EXPECT_NE(refused.report.find("nothing was changed"), std::string::npos) << refused.report;
    const ChildOutcome unchanged = shoreline({"--store", to, "store", "list"}, "");
    // Compares the first line of the listing, up to the line break.
    EXPECT_EQ(unchanged.report.substr(0, unchanged.report.find('\n')), "Money 7") << unchanged.report;

    const ChildOutcome imported = shoreline({"--store", to, "store", "import", save}, "");
    EXPECT_TRUE(imported.exitedWith(0)) << imported.describe();
    const ChildOutcome listed = shoreline({"--store", to, "store", "list"}, "");
    // Both entries in one string: Money was replaced and Vehicle05, which this store didn't have,
    // was added right after it.
    EXPECT_NE(listed.report.find("Money 4200\nVehicle05 1\n"), std::string::npos) << listed.report;
}

TEST(CliTest, EmptyContentFolderIsAUsageError) {
    StoreTestFolder folder;
    // The two spellings of an empty value, joined by "=" and as a word of its own. The command
    // after it is a valid one, so the option is the sole fault.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--content=", "check"},
                                                 std::vector<std::string>{"--content", "", "check"}}) {
        const ChildOutcome run = shoreline(args, folder.file("settings.db"));
        EXPECT_TRUE(run.exitedWith(2)) << run.describe();
        EXPECT_NE(run.report.find("--content needs a folder"), std::string::npos) << run.report;
    }
}

TEST(CliTest, PlaytestSaysWhichLevelsAreClearedAndFailsWhenOneIsNot) {
    // A copy of the content in which the second level's countdown is far too short for its course.
    StoreTestFolder folder;
    const fs::path content = folder.file("content");
    fs::copy(SHORELINE_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path level2 = content / "scenes" / "levels" / "Level2.json";
    std::ifstream in(level2);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is opened again for writing below.
    in.close();
    const std::string timed = "\"levelTime\": 90";
    // Stops the test if the level's text has changed. Otherwise find would give npos and the
    // replace below would throw, or an unshortened level would be played.
    ASSERT_NE(text.find(timed), std::string::npos);
    text.replace(text.find(timed), timed.size(), "\"levelTime\": 6");
    std::ofstream(level2) << text;

    // One level is given by number and the other by name, so both ways of naming a level are
    // covered.
    const ChildOutcome both = shoreline({"--content", content.string(), "playtest", "1", "Level2"}, "");
    // One level that isn't cleared decides the exit code, although the other one is.
    EXPECT_TRUE(both.exitedWith(1)) << both.describe();
    EXPECT_NE(both.report.find("Level1   cleared"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("Level2   not cleared"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("the countdown ran out"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("1 of 2 cleared"), std::string::npos) << both.report;

    // Same content, with the shortened level still in it: a level that wasn't asked for doesn't
    // count towards the result.
    const ChildOutcome first = shoreline({"--content", content.string(), "playtest", "1"}, "");
    EXPECT_TRUE(first.exitedWith(0)) << first.describe();
}

TEST(CliTest, PlaytestCapturesEachLevelsStartAndClear) {
    StoreTestFolder folder;
    const std::string shots = folder.file("shots");
    const ChildOutcome run = shoreline({"--size", "320x180", "--capture", shots, "playtest", "20"}, "");
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    for (const char* name : {"Level20-start.png", "Level20-clear.png"}) {
        const fs::path shot = fs::path(shots) / name;
        ASSERT_TRUE(fs::exists(shot)) << name;
        // At 320x180 a frame of one even colour compresses to a few hundred bytes of PNG, so 2000
        // tells a drawn scene from a blank one.
        EXPECT_GT(fs::file_size(shot), 2000u) << name << ": a picture, not an empty frame";
    }
}

TEST(CliTest, VersionAndHelpSayWhatTheGameIsAndTakes) {
    const ChildOutcome version = shoreline({"--version"}, ":memory:");
    ASSERT_TRUE(version.exitedWith(0)) << version.describe();
    // rfind with position 0 can match at the very start and nowhere else, which makes this a
    // prefix test. The line break belongs to it, so a longer version string with the same
    // beginning fails.
    EXPECT_EQ(version.report.rfind("shoreline " SHORELINE_VERSION "\n", 0), 0u) << version.report;

    const ChildOutcome help = shoreline({"--help"}, ":memory:");
    ASSERT_TRUE(help.exitedWith(0)) << help.describe();
    for (const char* option : {"--frames N", "--version", "--dev", "--script FILE", "--fullscreen"})
        EXPECT_NE(help.report.find(option), std::string::npos) << option << " is not in --help";
}

TEST(CliTest, SceneArgumentsAreReadWithoutWrappingAndAFailedPlayKeepsNoSetting) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    StoreTestFolder folder;
    const std::string store = folder.file("settings.db");
    // 4294967297 is 2^32 + 1 and -4294967295 is 1 - 2^32: cut down to 32 bits, both become 1,
    // which is a real level. 99999999999999999999 doesn't fit in 64 bits either. The plays with
    // --quality also carry a setting that must not outlast the failure.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"playtest", "4294967297"}, 2, "no level \"4294967297\""},
        {{"playtest", "-4294967295"}, 2, "no level"},
        {{"--store", store, "play", "4294967297"}, 2, "does not load"},
        {{"--store", store, "play", "--quality", "low", "NoSuchScene"}, 2, "does not load"},
        {{"--store", store, "play", "--quality", "low", "99999999999999999999"}, 2, "does not load"},
    };
    for (const auto& c : cases) {
        const ChildOutcome run = shoreline(c.args, store);
        EXPECT_TRUE(run.exitedWith(c.code)) << c.args.back() << ": " << run.describe();
        EXPECT_NE(run.report.find(c.says), std::string::npos) << c.args.back() << ": " << run.report;
    }
    // Lists the store that the failed plays were given. The command itself must succeed, so that a
    // missing RenderQuality means it wasn't written and not that the listing broke.
    const ChildOutcome kept = shoreline({"--store", store, "store", "list"}, store);
    EXPECT_TRUE(kept.exitedWith(0)) << kept.describe();
    EXPECT_EQ(kept.report.find("RenderQuality"), std::string::npos) << "a failed play wrote: " << kept.report;
}

TEST(CliTest, RunRefusesAScriptThatIsNotARegularFileAtOnce) {
    StoreTestFolder folder;
    const std::string fifo = folder.file("pipe.scn");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here, so a program that simply opened its script would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Three paths that can be named but not read as a script: a pipe without a writer, a device
    // whose data never ends, and the test folder itself.
    for (const std::string& script : {fifo, std::string("/dev/zero"), folder.file("")}) {
        const auto started = std::chrono::steady_clock::now();
        const ChildOutcome run = shoreline({"run", script}, ":memory:");
        EXPECT_FALSE(run.timedOut) << script;
        EXPECT_FALSE(run.exitedWith(0)) << script << ": " << run.describe();
        // Either wording will do, as a folder may be reported as such or as something that isn't a
        // regular file.
        EXPECT_TRUE(run.report.find("not a regular file") != std::string::npos ||
                    run.report.find("it is a folder") != std::string::npos)
            << script << ": " << run.report;
        // Far below the 120 seconds after which shoreline() gives up, so a slow refusal fails here
        // as well.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << script;
    }
}

TEST(CliTest, AMissingSceneFileFailsCheckAndPlaytestAlike) {
    StoreTestFolder folder;
    const fs::path content = folder.file("content");
    fs::copy(SHORELINE_CONTENT_DIR, content, fs::copy_options::recursive);
    fs::remove(content / "scenes" / "levels" / "Level3.json");
    // The last command asks for level 1 alone, whose file is intact, and must fail all the same: a
    // scene file missing elsewhere in the content is enough.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--content", content.string(), "check"},
          std::vector<std::string>{"--content", content.string(), "playtest"},
          std::vector<std::string>{"--content", content.string(), "playtest", "1"}}) {
        const ChildOutcome run = shoreline(args, ":memory:");
        EXPECT_TRUE(run.exitedWith(1)) << args.back() << ": " << run.describe();
        EXPECT_NE(run.report.find("Level3.json: no such file"), std::string::npos)
            << args.back() << ": " << run.report;
        // "not cleared" contains the same word, so this rules out a verdict of either kind on any
        // level.
        EXPECT_EQ(run.report.find("cleared"), std::string::npos) << args.back() << ": " << run.report;
    }
}

TEST(CliTest, CheckReadsEveryAssetTheContentNamesAndSaysWhichDoesNotDecode) {
    StoreTestFolder folder;
    const fs::path pristine = folder.file("pristine");
    fs::copy(SHORELINE_CONTENT_DIR, pristine, fs::copy_options::recursive);
    // Some of the damaged files keep a correct beginning: two start with the full eight-byte PNG
    // signature and one with the letters RIFF. Looking at the first bytes isn't enough to find
    // these; the contents have to be decoded.
    const struct {
        const char* file; // damaged in a fresh copy of the content
        std::string bytes;
        const char* says;
    } cases[] = {
        {"heightfields/beach_tile_01.png", std::string("\x89PNG\r\n\x1a\n", 8) + "broken",
         "beach_tile_01.png: "},
        {"textures/sand.png", "not a picture", "textures/sand.png: not a picture the game reads"},
        {"sprites/Coin.png", std::string("\x89PNG\r\n\x1a\n", 8), "sprites/Coin.png: "},
        {"meshes/vehicles/page01_compact.glb", "glTF\x02", "page01_compact.glb: not a glTF 2.0 file"},
        {"audio/click.wav", "RIFF", "click.wav: not a WAV file"},
    };
    for (const auto& c : cases) {
        // `c` refers to an element of the array, so its address minus the array's start is its
        // index: content-0, content-1 and so on. The damage of one case is thus absent from the
        // next.
        const fs::path content = folder.file(std::string("content-") + std::to_string(&c - cases));
        fs::copy(pristine, content, fs::copy_options::recursive);
        std::ofstream(content / c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        const ChildOutcome run = shoreline({"--content", content.string(), "check"}, ":memory:");
        EXPECT_TRUE(run.exitedWith(1)) << c.file << ": " << run.describe();
        EXPECT_NE(run.report.find(c.says), std::string::npos) << c.file << ": " << run.report;
        // The closing words of a check that found nothing must not appear next to a reported
        // fault.
        EXPECT_EQ(run.report.find("are fine"), std::string::npos) << c.file << ": " << run.report;
    }
}

TEST(CliTest, CheckRefusesAbsurdPlacesAndStaysQuickOnFarAwayGoals) {
    StoreTestFolder folder;
    // The searched texts span two lines, with line break and indentation, and so pick out one
    // position in the file. 3e38 is still below the largest float, about 3.4e38: it arrives as a
    // finite number and has to be refused for its size, not for being infinite.
    const struct {
        const char* name;
        const char* from; // in content/scenes/levels/Level13.json, a water level
        const char* to;
        const char* says;
    } cases[] = {
        {"a start at 3e38", "       70,\n       0.3,", "       3e38,\n       0.3,",
         "/Level/Start: transform: world position (3e+38"},
        {"a goal 2e9 m away", "         70,\n         1.0,", "         2e9,\n         1.0,",
         "/Level/Course/CP0: transform: world position (2e+09"},
    };
    for (const auto& c : cases) {
        const fs::path content = folder.file(std::string("content-") + std::to_string(&c - cases));
        fs::copy(SHORELINE_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path level = content / "scenes" / "levels" / "Level13.json";
        std::ifstream in(level);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        // If the level's layout changes, the test stops here with the case's name instead of
        // checking an unaltered file.
        ASSERT_NE(text.find(c.from), std::string::npos) << c.name;
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        std::ofstream(level) << text;
        // The time is bounded by the 120 second guard in shoreline() and by nothing tighter.
        const ChildOutcome run = shoreline({"--content", content.string(), "check"}, ":memory:");
        EXPECT_TRUE(run.exitedWith(1)) << c.name << ": " << run.describe();
        EXPECT_NE(run.report.find(c.says), std::string::npos) << c.name << ": " << run.report;
    }
}
