// The command line, run as the real executable: it is checked whole before anything touches the disk.
#include <filesystem>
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

TEST(CliTest, EmptyContentFolderIsAUsageError) {
    StoreTestFolder folder;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--content=", "check"},
                                                 std::vector<std::string>{"--content", "", "check"}}) {
        const ChildOutcome run = shoreline(args, folder.file("settings.db"));
        EXPECT_TRUE(run.exitedWith(2)) << run.describe();
        EXPECT_NE(run.report.find("--content needs a folder"), std::string::npos) << run.report;
    }
}
