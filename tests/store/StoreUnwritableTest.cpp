// A store file that cannot be written (here: a full disk, made by a file-size limit of 0 in a child process,
// which holds even for root) still opens with everything it holds, says so once, keeps the writes in memory
// and saves them as soon as the file can be written again.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>

#include "platform/core/Engine.h"
#include "platform/store/SqliteSettings.h"
#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"
#include "tests/support/TestEngine.h"

namespace {
/** The disk is full for this process: no file may grow (soft limit 0; the hard one stays, to lift it again).
 */
void fillDisk(bool full) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? 0 : limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

void writeStore(const std::string& path, int money, bool cleanly) {
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);
    store->setInt("Money", money);
    store->setInt("Level1", 1);
    ASSERT_TRUE(store->commit()) << store->lastError();
    if (!cleanly) std::_Exit(0); // the log keeps the commit, as after a crash
}
} // namespace

TEST(StoreUnwritable, AFullDiskStillShowsTheProgressAndSavesOnceItCan) {
    const struct {
        const char* name;
        bool cleanly; // closed cleanly (everything in the database file) or killed (commits in the log)
    } cases[] = {{"closed cleanly", true}, {"left with its log", false}};
    for (const auto& c : cases) {
        StoreTestFolder folder;
        const std::string path = folder.file("settings.db");
        const ChildOutcome wrote = runInChild([&](std::string&) {
            writeStore(path, 250, c.cleanly);
            return 0;
        });
        ASSERT_TRUE(wrote.exitedWith(0)) << c.name << ": " << wrote.describe();
        const ChildOutcome run = runInChild([&](std::string& report) {
            fillDisk(true);
            std::string message;
            auto store = SqliteSettings::open(path, &message);
            if (!store) {
                report = "no store: " + message;
                return 1;
            }
            store->setWriteRetryInterval(std::chrono::milliseconds(0));
            report += "money " + std::to_string(store->getInt("Money")) + "; ";
            report += store->canSave() ? "can save; " : "cannot save; ";
            report += "message: " + message + "; ";
            store->setInt("Money", 300);
            report += store->commit() ? "saved while full; " : "kept while full; ";
            report += store->getInt("Money") == 300 ? "300 shown; " : "300 lost; ";
            fillDisk(false);
            report += store->commit() ? "saved after; " : "not saved after: " + store->lastError() + "; ";
            report += store->canSave() ? "can save after" : "cannot save after";
            return 0;
        });
        ASSERT_TRUE(run.exitedWith(0)) << c.name << ": " << run.describe();
        for (const char* says : {"money 250;", "cannot save;", "cannot be written", "are read and shown",
                                 "kept while full;", "300 shown;", "saved after;", "can save after"})
            EXPECT_NE(run.report.find(says), std::string::npos)
                << c.name << ": " << says << " in " << run.report;
        auto reopened = SqliteSettings::open(path);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(reopened->getInt("Money"), 300) << c.name;
        EXPECT_EQ(reopened->getInt("Level1"), 1) << c.name;
    }
}

TEST(StoreUnwritable, TheEngineSaysSoOnceAndTheGameGoesOn) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    ASSERT_TRUE(runInChild([&](std::string&) {
                    writeStore(path, 90, true);
                    return 0;
                }).exitedWith(0));
    const ChildOutcome run = runInChild([&](std::string& report) {
        fillDisk(true);
        GameEngineOptions options;
        options.storePath = path;
        TestEngine engine(options);
        engine.store().setInt("Money", engine.store().getInt("Money") + 10);
        engine.runFrames(30);
        int warnings = 0;
        for (const LogLine& l : engine.log.lines())
            if (l.text.find("cannot be written") != std::string::npos) ++warnings;
        report = "money " + std::to_string(engine.store().getInt("Money")) + ", " + std::to_string(warnings) +
                 " warning(s)";
        return 0;
    });
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    EXPECT_NE(run.report.find("money 100, 1 warning(s)"), std::string::npos) << run.report;
}
