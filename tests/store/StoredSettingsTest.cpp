/*
 * Checks what callers of the settings store rely on: values and their order, the queue of
 * uncommitted writes, failed commits, unusable paths and the choice of the default path. Tests
 * that need a file open it inside a StoreTestFolder, and several open the same path a second time,
 * since a second store shows what reached the file and not what the first one holds in memory.
 * runOtherConnection changes the file behind an open store to make its commit fail. The default
 * path test changes the environment of the whole process and puts it back at its end.
 */
#include "platform/store/SqliteSettings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/store/StoreTestFolder.h"

/** Runs SQL on the store file through a connection of its own, as another process would. */
static void runOtherConnection(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Copied because the message is freed and the connection closed before the check, so a failing
    // check leaks neither. A failed ASSERT here ends this helper only, not the test that called
    // it.
    const std::string text = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

TEST(StoredSettingsTest, ValuesSurviveClosingAndReopening) {
    StoreTestFolder folder;
    const std::string path = folder.file("nested/deeper/settings.db"); // the folders are made on open
    // Both ends of the 32-bit range and the values around zero, where a wrong width or a lost sign
    // would show.
    const int32_t extremes[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1,
                                std::numeric_limits<int32_t>::max()};
    {
        // The inner block closes this store before the next one opens, so the values below can
        // only come from the file.
        auto store = SqliteSettings::open(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->lastMessage(), "");
        store->setInt("Money", 250);
        store->setInt("money", 7); // keys are case-sensitive
        store->setInt("Zamda CX-5", 1);
        store->setInt("stage1", 2);
        store->setInt("stage1", 3); // the latest write wins
        for (int i = 0; i < 5; ++i)
            store->setInt("extreme" + std::to_string(i), extremes[i]);
        ASSERT_TRUE(store->commit()) << store->lastError();
        store->setInt("written after the last commit", 42); // the destructor commits it
    }
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->lastMessage(), "");
    EXPECT_EQ(store->getInt("Money"), 250);
    EXPECT_EQ(store->getInt("money"), 7);
    // Never written in this spelling, so it gives the default of 0 although "Money" and "money"
    // both exist.
    EXPECT_EQ(store->getInt("MONEY"), 0);
    EXPECT_EQ(store->getInt("Zamda CX-5"), 1);
    EXPECT_EQ(store->getInt("stage1"), 3);
    EXPECT_EQ(store->getInt("written after the last commit"), 42);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store->getInt("extreme" + std::to_string(i)), extremes[i]) << i;
    // Four named keys, five extremes and the late write make 10; the second write of "stage1" and
    // the read of "MONEY" add none.
    EXPECT_EQ(store->all().size(), 10u);
    EXPECT_EQ(store->pendingCount(), 0u);
}

TEST(StoredSettingsTest, ReadsSeeWritesAtOnceAndDefaultWhenNeverWritten) {
    // Needs no folder: SQLite keeps a database of this name in memory, and nothing here is
    // reopened.
    auto store = SqliteSettings::open(":memory:");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("number"), 0);
    EXPECT_EQ(store->getInt("number", 17), 17);
    EXPECT_FALSE(store->hasKey("number"));

    store->setInt("number", 0); // written as 0: present, and the fallback no longer applies
    EXPECT_TRUE(store->hasKey("number"));
    EXPECT_EQ(store->getInt("number", 17), 0);
    store->setInt("Money", -5);
    EXPECT_EQ(store->getInt("Money", 99), -5);

    // Written out of order to show that all() sorts by byte value: "B" and "Money" come before "a"
    // because capitals have the lower codes. "b" and "B" stay two keys.
    store->setInt("b", 2);
    store->setInt("B", 3);
    store->setInt("a", 1);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"B", 3}, {"Money", -5}, {"a", 1}, {"b", 2}, {"number", 0}};
    EXPECT_EQ(store->all(), expected);
}

TEST(StoredSettingsTest, QueuesEachChangedKeyOnceUntilCommitted) {
    StoreTestFolder folder;
    auto store = SqliteSettings::open(folder.file("settings.db"));
    ASSERT_TRUE(store);
    // An empty queue counts as success, so a caller may commit without checking first.
    EXPECT_TRUE(store->commit()); // nothing queued

    // Three writes of "Pause" take one place in the queue and "Load" takes another, which makes 2.
    // Both end at 0, the value an absent key reads as, and are still queued because the file does
    // not hold them yet.
    store->setInt("Pause", 0);
    store->setInt("Pause", 1);
    store->setInt("Pause", 0);
    store->setInt("Load", 0);
    EXPECT_EQ(store->pendingCount(), 2u);
    ASSERT_TRUE(store->commit()) << store->lastError();
    EXPECT_EQ(store->pendingCount(), 0u);

    store->setInt("Pause", 0); // same value as in the file: nothing to write
    EXPECT_EQ(store->pendingCount(), 0u);
    // A value that differs from the file queues the key again.
    store->setInt("Pause", 1);
    EXPECT_EQ(store->pendingCount(), 1u);
}

// A commit is all or nothing: when one key is refused, the others are rolled back in the file and
// stay queued in memory for a later try.
TEST(StoredSettingsTest, FailedCommitKeepsEveryWriteQueuedAndWritesNothing) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);
    store->setInt("Money", 10);
    ASSERT_TRUE(store->commit());

    // Another connection makes the write of one key fail, after other keys of the same commit went in.
    runOtherConnection(path, "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'stage1' "
                             "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    store->setInt("Money", 20);
    store->setInt("Levels_completed", 3);
    store->setInt("stage1", 1);
    EXPECT_FALSE(store->commit());
    // The error carries both the reason from SQLite and the path of the store.
    EXPECT_NE(store->lastError().find("refused by test"), std::string::npos) << store->lastError();
    EXPECT_NE(store->lastError().find(path), std::string::npos) << store->lastError();
    // The count is 3 and not 1: the two keys that the trigger does not refuse stay queued too.
    EXPECT_EQ(store->pendingCount(), 3u);
    EXPECT_EQ(store->getInt("Money"), 20);
    EXPECT_FALSE(store->commit()); // still failing, still queued
    EXPECT_EQ(store->pendingCount(), 3u);
    {
        // A second store on the same path sees only what is committed, while the first still
        // answers 20 from its own memory.
        auto other = SqliteSettings::open(path);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->getInt("Money"), 10); // the failed transaction left nothing behind
        EXPECT_FALSE(other->hasKey("Levels_completed"));
    }

    // With the trigger gone the same queue goes through without any value being set again, and the
    // success clears the last error.
    runOtherConnection(path, "DROP TRIGGER refuse;");
    ASSERT_TRUE(store->commit()) << store->lastError();
    EXPECT_EQ(store->lastError(), "");
    EXPECT_EQ(store->pendingCount(), 0u);
    auto other = SqliteSettings::open(path);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->getInt("Money"), 20);
    EXPECT_EQ(other->getInt("Levels_completed"), 3);
    EXPECT_EQ(other->getInt("stage1"), 1);
}

TEST(StoredSettingsTest, PathThatCannotHoldAStoreIsReportedAndLeftAlone) {
    StoreTestFolder folder;
    const std::string asFolder = folder.file("settings.db");
    // The subfolder gives the check below something to find if the store were to move or replace
    // the folder.
    std::filesystem::create_directories(asFolder + "/inside");
    std::string message;
    EXPECT_FALSE(SqliteSettings::open(asFolder, &message));
    EXPECT_NE(message.find(asFolder), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_directory(asFolder + "/inside")); // not moved aside: it is not damaged

    // The parent of this path runs through what will be a plain file, so the folders for the store
    // cannot be made.
    const std::string underAFile = folder.file("settings.db/inside/x"); // "inside" becomes a file below
    std::filesystem::remove(asFolder + "/inside");
    { std::ofstream(asFolder + "/inside") << "a file"; }
    // Cleared so that text from the first failure cannot satisfy the next check.
    message.clear();
    EXPECT_FALSE(SqliteSettings::open(underAFile, &message));
    EXPECT_NE(message.find("folder"), std::string::npos) << message;

    EXPECT_FALSE(SqliteSettings::open("", &message));
    EXPECT_NE(message, "");
}

TEST(StoredSettingsTest, DefaultPathFollowsTheEnvironment) {
    struct Case {
        const char* store;
        const char* dataHome;
        const char* home;
        std::string expected;
    };
    // The order of choice: SHORELINE_STORE is the whole path; then XDG_DATA_HOME, if it is
    // absolute, with shoreline/settings.db added; then .local/share under HOME; and with none of
    // them a relative path. An empty variable counts as unset, so "" with "/data" gives
    // /data/shoreline/settings.db.
    const Case cases[] = {
        {"/tmp/chosen.db", "/data", "/home/p", "/tmp/chosen.db"},
        {nullptr, "/data", "/home/p", "/data/shoreline/settings.db"},
        {"", "/data", "/home/p", "/data/shoreline/settings.db"},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/shoreline/settings.db"},
        {nullptr, "relative/data", "/home/p", "/home/p/.local/share/shoreline/settings.db"},
        {nullptr, "", "/home/p", "/home/p/.local/share/shoreline/settings.db"},
        {nullptr, nullptr, nullptr, "shoreline/settings.db"},
    };
    // In the same order as `values` below, since the two are matched by index.
    const char* names[] = {"SHORELINE_STORE", "XDG_DATA_HOME", "HOME"};
    // An empty optional means that the variable was not set, which differs from set but empty when
    // it is put back.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(names[i])) saved[i] = value;

    for (const Case& c : cases) {
        const char* values[] = {c.store, c.dataHome, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        // EXPECT and not ASSERT: a mismatch must not leave the test before the environment is
        // restored below.
        EXPECT_EQ(SqliteSettings::defaultPath(), c.expected)
            << (c.store ? c.store : "-") << " " << (c.dataHome ? c.dataHome : "-") << " "
            << (c.home ? c.home : "-");
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}
