// The command line, run as the real executable: it is checked whole before anything touches the disk.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"

#include <unistd.h>

namespace fs = std::filesystem;

/** Runs the shoreline executable with `args` and $SHORELINE_STORE = `storeEnv`; its output in the report. */
static ChildOutcome shoreline(const std::vector<std::string>& args, const std::string& storeEnv) {
    return runInChild(
        [&](std::string&) {
            ::setenv("SHORELINE_STORE", storeEnv.c_str(), 1);
            std::vector<char*> argv;
            std::string program = SHORELINE_EXECUTABLE;
            argv.push_back(program.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            return 127;
        },
        30.0);
}

TEST(CliTest, MalformedCommandLinesTouchNoFile) {
    struct Case {
        std::vector<std::string> args; // "@" stands for the store path
    };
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
    };
    for (const Case& c : cases) {
        StoreTestFolder folder;
        const std::string store = folder.file("sub/settings.db");
        std::vector<std::string> args = c.args;
        std::string shown;
        for (std::string& a : args) {
            if (a == "@") a = store;
            shown += a + " ";
        }
        SCOPED_TRACE(shown);
        const ChildOutcome run = shoreline(args, store);
        EXPECT_TRUE(run.exitedWith(2)) << run.describe();
        EXPECT_FALSE(fs::exists(folder.file("sub"))) << "a folder or store file was made";
    }
}

TEST(CliTest, StoreExportAndImportMoveTheSave) {
    StoreTestFolder folder;
    const std::string from = folder.file("from/settings.db"), to = folder.file("to/settings.db");
    const std::string save = folder.file("save.json"), damaged = folder.file("damaged.json");
    ASSERT_TRUE(shoreline({"--store", from, "store", "set", "Money", "4200"}, "").exitedWith(0));
    ASSERT_TRUE(shoreline({"--store", from, "store", "set", "Vehicle05", "1"}, "").exitedWith(0));
    const ChildOutcome exported = shoreline({"--store", from, "store", "export", save}, "");
    ASSERT_TRUE(exported.exitedWith(0)) << exported.describe();

    ASSERT_TRUE(shoreline({"--store", to, "store", "set", "Money", "7"}, "").exitedWith(0));
    std::ifstream in(save);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(damaged) << text.substr(0, text.size() - 5);
    const ChildOutcome refused = shoreline({"--store", to, "store", "import", damaged}, "");
    EXPECT_TRUE(refused.exitedWith(1)) << refused.describe();
    EXPECT_NE(refused.report.find("nothing was changed"), std::string::npos) << refused.report;
    const ChildOutcome unchanged = shoreline({"--store", to, "store", "list"}, "");
    EXPECT_EQ(unchanged.report.substr(0, unchanged.report.find('\n')), "Money 7") << unchanged.report;

    const ChildOutcome imported = shoreline({"--store", to, "store", "import", save}, "");
    EXPECT_TRUE(imported.exitedWith(0)) << imported.describe();
    const ChildOutcome listed = shoreline({"--store", to, "store", "list"}, "");
    EXPECT_NE(listed.report.find("Money 4200\nVehicle05 1\n"), std::string::npos) << listed.report;
}

TEST(CliTest, EmptyContentFolderIsAUsageError) {
    StoreTestFolder folder;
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
    in.close();
    const std::string timed = "\"levelTime\": 90";
    ASSERT_NE(text.find(timed), std::string::npos);
    text.replace(text.find(timed), timed.size(), "\"levelTime\": 6");
    std::ofstream(level2) << text;

    const ChildOutcome both = shoreline({"--content", content.string(), "playtest", "1", "Level2"}, "");
    EXPECT_TRUE(both.exitedWith(1)) << both.describe();
    EXPECT_NE(both.report.find("Level1   cleared"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("Level2   not cleared"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("the countdown ran out"), std::string::npos) << both.report;
    EXPECT_NE(both.report.find("1 of 2 cleared"), std::string::npos) << both.report;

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
        EXPECT_GT(fs::file_size(shot), 2000u) << name << ": a picture, not an empty frame";
    }
}

TEST(CliTest, VersionAndHelpSayWhatTheGameIsAndTakes) {
    const ChildOutcome version = shoreline({"--version"}, ":memory:");
    ASSERT_TRUE(version.exitedWith(0)) << version.describe();
    EXPECT_EQ(version.report.rfind("shoreline " SHORELINE_VERSION "\n", 0), 0u) << version.report;

    const ChildOutcome help = shoreline({"--help"}, ":memory:");
    ASSERT_TRUE(help.exitedWith(0)) << help.describe();
    for (const char* option : {"--frames N", "--version", "--dev", "--script FILE", "--fullscreen"})
        EXPECT_NE(help.report.find(option), std::string::npos) << option << " is not in --help";
}
