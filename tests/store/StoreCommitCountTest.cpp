// The commit count tells a copier of the store file (the browser build's storage) when the file changed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/store/SqliteSettings.h"
#include "tests/store/StoreTestFolder.h"

TEST(StoreCommitCountTest, CountsOnlyCommitsThatWroteToTheFile) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    auto store = SqliteSettings::open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->commitCount(), 0u);
    EXPECT_TRUE(store->commit()); // nothing queued: the file is unchanged
    EXPECT_EQ(store->commitCount(), 0u);

    store->setInt("Money", 10);
    store->setInt("Money", 20);
    store->setInt("stage1", 1);
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(store->commitCount(), 1u); // one transaction, however many writes

    // A commit that fails leaves the file as it was, and is not counted.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON settings "
                           "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    store->setInt("Money", 30);
    EXPECT_FALSE(store->commit());
    EXPECT_EQ(store->commitCount(), 1u);
    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    ASSERT_TRUE(store->commit()) << store->lastError();
    EXPECT_EQ(store->commitCount(), 2u);
}
