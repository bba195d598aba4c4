#include "platform/store/SqliteSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/store/StoreTestFolder.h"

static std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

static std::string garbage(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return bytes;
}

/** A database written by plain SQLite, not by the store, for files of the wrong shape. */
static void writeForeignDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

/** A real store of several pages, cut off part way through a page. */
static void writeTruncatedStore(const std::string& path) {
    {
        auto store = SqliteSettings::open(path);
        ASSERT_TRUE(store);
        for (int i = 0; i < 3000; ++i)
            store->setInt("key number " + std::to_string(i), i);
        ASSERT_TRUE(store->commit());
    }
    const auto size = std::filesystem::file_size(path);
    ASSERT_GT(size, 16384u);
    std::filesystem::resize_file(path, size * 2 / 5 + 123);
}

static bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/** The damaged files moved aside from "settings.db" in `folder`, without their side files. */
static std::vector<std::string> movedAside(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().string();
        if (entry.path().filename().string().rfind("settings.db.damaged-", 0) != 0) continue;
        if (endsWith(file, "-wal") || endsWith(file, "-shm") || endsWith(file, "-journal")) continue;
        found.push_back(file);
    }
    return found;
}

TEST(StoreDamageTest, DamagedFileIsMovedAsideWithItsBytesAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> damage;
    };
    const Case cases[] = {
        {"garbage bytes", [](const std::string& path) { writeBytes(path, garbage(5000, 1)); }},
        {"garbage shorter than a header", [](const std::string& path) { writeBytes(path, "not a store"); }},
        {"truncated store", writeTruncatedStore},
        {"table of another shape",
         [](const std::string& path) {
             writeForeignDatabase(path, "CREATE TABLE settings (name TEXT, amount REAL);"
                                        "INSERT INTO settings VALUES ('Money', 2.5);");
         }},
        // The only row is of the wrong kind (files with good rows besides: StoreOddFilesTest).
        {"text value",
         [](const std::string& path) {
             writeForeignDatabase(path, "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER);"
                                        "INSERT INTO settings VALUES ('Money', 'lots');");
         }},
        {"settings is a view",
         [](const std::string& path) {
             writeForeignDatabase(path, "CREATE VIEW settings AS SELECT 1 AS x;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTestFolder folder;
        const std::string path = folder.file("settings.db");
        c.damage(path);
        const std::string original = readBytes(path);
        ASSERT_FALSE(original.empty());

        std::string message;
        {
            auto store = SqliteSettings::open(path, &message);
            ASSERT_TRUE(store) << message;
            EXPECT_EQ(message, store->lastMessage());
            const auto aside = movedAside(folder.path());
            ASSERT_EQ(aside.size(), 1u) << message;
            EXPECT_TRUE(readBytes(aside[0]) == original); // (not EXPECT_EQ: no dump of binary bytes)
            EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + aside[0] + "\""), std::string::npos) << message;

            EXPECT_TRUE(store->all().empty());
            store->setInt("Money", 5);
            ASSERT_TRUE(store->commit()) << store->lastError();
        }
        auto reopened = SqliteSettings::open(path, &message);
        ASSERT_TRUE(reopened) << message;
        EXPECT_EQ(message, "");
        EXPECT_EQ(reopened->getInt("Money"), 5);
        EXPECT_EQ(movedAside(folder.path()).size(), 1u);
    }
}

TEST(StoreDamageTest, SideFilesGoAlongAndEarlierDamagedFilesAreNeverReplaced) {
    StoreTestFolder folder;
    const std::string path = folder.file("settings.db");
    // Three damaged files in a row, well within one second, so their first-choice names collide. The first
    // two come without side files, so only the main file's name is taken for the second.
    std::vector<std::string> originals;
    for (unsigned round = 0; round < 3; ++round) {
        originals.push_back(garbage(3000 + round, round + 7));
        writeBytes(path, originals.back());
        if (round == 2) {
            writeBytes(path + "-wal", "wal of round 2");
            writeBytes(path + "-shm", "shm of round 2");
        }
        auto store = SqliteSettings::open(path);
        ASSERT_TRUE(store);
        EXPECT_NE(store->lastMessage(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")); // the fresh store was closed cleanly

    const std::vector<std::string> mains = movedAside(folder.path());
    ASSERT_EQ(mains.size(), 3u);
    for (unsigned round = 0; round < 3; ++round) {
        // Find each round's file by its bytes; side files sit next to it under the same name.
        const std::string& bytes = originals[round];
        auto found = std::find_if(mains.begin(), mains.end(),
                                  [&](const std::string& file) { return readBytes(file) == bytes; });
        ASSERT_NE(found, mains.end()) << "round " << round;
        if (round == 2) {
            EXPECT_EQ(readBytes(*found + "-wal"), "wal of round 2");
            EXPECT_EQ(readBytes(*found + "-shm"), "shm of round 2");
        }
    }
}
