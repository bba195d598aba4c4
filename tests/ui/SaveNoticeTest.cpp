// When the player's progress cannot be saved, the game shows a short notice above the screen, again at each
// scene start while it lasts; it goes once saving works again. A full disk is made by a file-size limit of 0
// in a child process (it holds for root too); a store whose folder cannot be made is the other case.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SqliteSettings.h"
#include "platform/ui/SaveNotice.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"
#include "tests/support/TestEngine.h"

namespace {
// The soft limit alone is changed. The hard limit stays as it was, so the same process can raise
// the soft one back to it later without special rights. Ignoring SIGXFSZ is what makes a write
// over the limit fail with an error; by default that signal ends the process.
void limitFileSize(bool full) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? 0 : limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

/** What the player sees of the notice: "shown: TEXT" or "hidden". */
std::string noticeSeen(Engine& engine) {
    // The search sees active objects alone, so a notice that exists but is switched off counts as
    // hidden.
    const SceneObject* notice = engine.findActiveByName(SaveNotice::objectName);
    if (!notice) return "hidden";
    // A notice with a missing or invisible text reads "shown: (no text)", which matches neither
    // the expected sentence nor "hidden".
    const Text* text = notice->getInChildren<Text>();
    return std::string("shown: ") + (text && text->visible() ? text->text : "(no text)");
}
} // namespace

TEST(SaveNotice, ShowsWhileProgressCannotBeSavedAndGoesWhenItCan) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    {
        // The store is made while there is still room, so the child opens a sound file and meets
        // the failure in later writes.
        auto store = SqliteSettings::open(path);
        ASSERT_TRUE(store);
        store->setInt("Money", 40);
        ASSERT_TRUE(store->commitDurably());
    }
    // The limit holds for the whole process, so it is set in a child. The child gathers what it
    // saw in one string, and the parent does the checking.
    const ChildOutcome run = runInChild([&](std::string& report) {
        limitFileSize(true);
        GameEngineOptions options;
        options.storePath = path;
        TestEngine engine(options);
        // With no wait between retries, the few frames run after the limit is lifted are enough
        // for a new write.
        engine.store().setWriteRetryInterval(std::chrono::milliseconds(0));
        if (!engine.service<SceneManager>().load(0)) return 1;
        engine.runFrames(5);
        report += "full: " + noticeSeen(engine) + "; ";
        engine.service<SceneManager>().load(1);
        engine.runFrames(5);
        report += "next scene: " + noticeSeen(engine) + "; ";
        // One second more than the notice's showing time, with the disk still full.
        engine.runSeconds(static_cast<float>(SaveNotice::showSeconds) + 1.0f);
        report += "later: " + noticeSeen(engine) + "; ";
        engine.service<SceneManager>().load(0);
        engine.runFrames(5);
        report += "scene after: " + noticeSeen(engine) + "; ";
        // The value changes while nothing can be written and the limit goes afterwards, so reading
        // 41 at the end proves that the change was kept and saved later.
        engine.store().setInt("Money", 41);
        limitFileSize(false);
        engine.runFrames(5);
        report += "room again: " + noticeSeen(engine);
        return 0;
    });
    ASSERT_TRUE(run.exitedWith(0)) << run.describe();
    // The semicolon belongs to the search: nothing may follow the sentence in the notice's text.
    EXPECT_NE(run.report.find("full: shown: Progress cannot be saved;"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("next scene: shown: Progress cannot be saved;"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("later: hidden;"), std::string::npos)
        << "not for good over the game: " << run.report;
    EXPECT_NE(run.report.find("scene after: shown: Progress cannot be saved;"), std::string::npos)
        << run.report;
    EXPECT_NE(run.report.find("room again: hidden"), std::string::npos) << run.report;
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("Money"), 41);
}

TEST(SaveNotice, ShowsWhenTheStoreCannotBeOpenedAndNeverOtherwise) {
    StoreTestFolder folder;
    // A plain file stands where a folder is needed, so "plain/settings.db" cannot be made,
    // whatever rights the user has.
    std::ofstream(folder.file("plain")) << "a file where the store's folder would be";
    const struct {
        const char* name;
        std::string store;
        const char* seen;
    } cases[] = {
        {"a store that cannot be made", folder.file("plain/settings.db"), "shown: Progress cannot be saved"},
        {"a store on a sound disk", folder.file("settings.db"), "hidden"},
        {"a store in memory, as asked", ":memory:", "hidden"},
    };
    for (const auto& c : cases) {
        GameEngineOptions options;
        options.storePath = c.store;
        TestEngine engine(options);
        engine.service<Ui>();
        engine.runFrames(2);
        EXPECT_EQ(noticeSeen(engine), c.seen) << c.name;
    }
}
