// The store meets odd files: special files at its path, a write-ahead log that cannot be applied, and a
// file that is sound but for a few rows.
#include "platform/store/SqliteSettings.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/core/ChildProcess.h"
#include "tests/store/StoreTestFolder.h"

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
static std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

/** Names in `folder` that start with `prefix`. */
static std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> found;
    // Looks at the folder itself and not below it. rfind with position 0 matches at the start of
    // the name only, so "settings.db.damaged" does not find "settings.db-wal.damaged-...".
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
}

// Opening must fail for each kind of special file, name the file and its kind, and change nothing
// in the folder.
TEST(StoreOddFilesTest, SpecialFilesAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char* name;
        const char* suffix; // which of the store's files is odd
        std::function<void(const std::string& file)> make;
        // Goes into the expected message: a pipe as the log gives "<path>-wal" is a named pipe,
        // not a regular file.
        const char* kind;
    };
    const Case cases[] = {
        {"named pipe", "", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "a named pipe"},
        {"named pipe as the log", "-wal",
         [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "a named pipe"},
        {"named pipe as the journal", "-journal",
         [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "a named pipe"},
        {"character device (through a link)", "",
         [](const std::string& f) { fs::create_symlink("/dev/null", f); }, "a character device"},
        {"folder", "", [](const std::string& f) { fs::create_directory(f); }, "a folder"},
        {"link to nothing", "", [](const std::string& f) { fs::create_symlink(f + ".gone", f); },
         "a symbolic link to nothing"},
        {"socket", "",
         [](const std::string& f) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // Strictly less, so that at least one zero byte of the zeroed address remains after
             // the path.
             ASSERT_LT(f.size(), sizeof address.sun_path);
             f.copy(address.sun_path, f.size());
             // bind creates the socket file, and closing the descriptor does not remove it, so the
             // store still meets it.
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(s);
         },
         "a socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTestFolder folder;
        const std::string path = folder.file("settings.db");
        const std::string odd = path + c.suffix;
        c.make(odd);
        // A failed ASSERT inside a lambda or helper leaves only that function, so the test has to
        // stop itself here.
        if (::testing::Test::HasFatalFailure()) return;
        // symlink_status does not follow links, so for the two link cases this records the link
        // itself and not its target.
        const auto before = fs::symlink_status(odd).type();

        // In a child: a pipe would hang the open, and a hang must fail this case only.
        const ChildOutcome run = runInChild(
            [&](std::string& report) {
                std::string message;
                const auto store = SqliteSettings::open(path, &message);
                report = message;
                return store ? 1 : 0;
            },
            10.0);
        // The child returns 0 when the store was refused and 1 when it opened, so this one check
        // covers a wrong success, a crash and a hang.
        ASSERT_TRUE(run.exitedWith(0)) << run.describe();
        EXPECT_TRUE(contains(run.report, "\"" + odd + "\" is " + c.kind + ", not a regular file"))
            << run.report;
        EXPECT_EQ(fs::symlink_status(odd).type(), before); // nothing renamed or replaced
        EXPECT_TRUE(filesStartingWith(folder.path(), "settings.db.damaged").empty());
        EXPECT_TRUE(filesStartingWith(folder.path(), "settings.db-wal.damaged").empty());
    }
}

/**
 * Writes "Money" = 700 and "stage1" = 2 through the store and copies the database and its log while the
 * store is still open, the way a crash would leave them: the values are only in the log.
 */
static void writeCrashedStore(const std::string& from, const std::string& to) {
    auto store = SqliteSettings::open(from);
    ASSERT_TRUE(store);
    store->setInt("Money", 700);
    store->setInt("stage1", 2);
    ASSERT_TRUE(store->commit());
    // The header of a write-ahead log takes 32 bytes; a larger file holds frames as well.
    ASSERT_GT(fs::file_size(from + "-wal"), 32u);
    // Both copies have to be made before `store` goes out of scope, since closing the last
    // connection normally moves the log into the database and deletes it.
    fs::copy_file(from, to);
    fs::copy_file(from + "-wal", to + "-wal");
}

// A log with a damaged header must not stop the store from opening. The log is set aside
// unchanged, the message tells where and why, and the store goes on with the database file.
TEST(StoreOddFilesTest, LogThatCannotBeAppliedIsKeptAsideWithAMessage) {
    struct Case {
        const char* name;
        std::function<void(std::string& wal)> damage; // nothing for a sound log
        const char* why;
    };
    // Each damage hits one field of the log header. Byte 16 belongs to the salt, which the header
    // checksum covers, so flipping a bit there breaks the checksum only. Bytes 8 to 11 hold the
    // page size, high byte first: 4096 is 00 00 10 00, and 03 in byte 10 makes it 768, which is no
    // power of two. Cutting the file to 20 bytes leaves less than the 32 of a header.
    const Case cases[] = {
        {"sound log", nullptr, ""},
        {"checksum", [](std::string& wal) { wal[16] ^= 0x01; }, "checksum is wrong"},
        {"magic number", [](std::string& wal) { wal[0] = 0; }, "does not start like a log"},
        {"format version", [](std::string& wal) { wal[6] ^= 0x10; }, "unknown format version"},
        {"page size", [](std::string& wal) { wal[10] = 0x03; }, "impossible page size"},
        {"short header", [](std::string& wal) { wal.resize(20); }, "shorter than a log header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTestFolder folder;
        const std::string path = folder.file("settings.db");
        // The live store sits in the same folder under another name, so its files never match the
        // prefixes searched for below.
        writeCrashedStore(folder.file("live.db"), path);
        if (::testing::Test::HasFatalFailure()) return;
        std::string wal = readBytes(path + "-wal");
        if (c.damage) c.damage(wal);
        writeBytes(path + "-wal", wal);

        std::string message;
        auto store = SqliteSettings::open(path, &message);
        ASSERT_TRUE(store) << message;
        // The control case: the values were only in the log, so reading 700 and 2 shows that the
        // copied log was applied. The damaged cases therefore fail because of the damage and not
        // because of the copying.
        if (!c.damage) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(store->getInt("Money"), 700);
            EXPECT_EQ(store->getInt("stage1"), 2);
            continue;
        }
        const auto aside = filesStartingWith(folder.path(), "settings.db-wal.damaged-");
        ASSERT_EQ(aside.size(), 1u) << message;
        // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents.
        EXPECT_TRUE(readBytes(aside[0]) == wal); // kept byte for byte
        EXPECT_TRUE(contains(message, "\"" + path + "-wal\"")) << message;
        EXPECT_TRUE(contains(message, "\"" + aside[0] + "\"")) << message;
        EXPECT_TRUE(contains(message, c.why)) << message;
        EXPECT_EQ(store->lastMessage(), message);
        // The database itself is sound and stays where it is; it goes on from what it holds.
        EXPECT_TRUE(filesStartingWith(folder.path(), "settings.db.damaged").empty());
        // The store must also be usable after the log was set aside: a new write has to commit and
        // survive a reopen.
        store->setInt("Money", 5);
        ASSERT_TRUE(store->commit());
        store.reset();
        // `message` still holds the earlier text, so finding it empty shows both that the open
        // reset it and that the damage is not reported twice.
        auto reopened = SqliteSettings::open(path, &message);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(message, "");
        EXPECT_EQ(reopened->getInt("Money"), 5);
    }
}

/** A database written by plain SQLite in the store's own shape, with the rows `sql` inserts. */
static void writeStoreRows(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The three rows inserted here are the good ones; `sql` adds the bad ones after them.
    const std::string all = "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER);"
                            "INSERT INTO settings VALUES ('Money', 1200), ('stage1', 3), ('Zamda CX-5', 1);" +
                            sql;
    ASSERT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Plain SQLite keeps no separate log by default, so after the close the whole database is in
    // this one file and can be compared byte for byte.
    sqlite3_close(db);
}

// Bad rows make the store start a fresh file: the old one is kept aside, the good rows are copied
// over and the message lists each row that was dropped.
TEST(StoreOddFilesTest, BadRowsAreDroppedByNameAndEveryGoodRowIsCarriedOver) {
    struct Case {
        const char* name;
        const char* rows;
        std::vector<std::string> dropped; // as the message names them
    };
    // SQLite lets these rows in because a column type is only a preference: 'lots' stays text, 2.5
    // stays real and a blob key stays a blob. 4294967296 is 2 to the power 32, so cutting it to 32
    // bits would quietly give 0. The message puts a key with a space in quotes and describes a
    // blob key by its length.
    const Case cases[] = {
        {"text value", "INSERT INTO settings VALUES ('Car', 'lots');", {"Car = lots"}},
        {"value beyond 32 bits",
         "INSERT INTO settings VALUES ('number', 4294967296);",
         {"number = 4294967296"}},
        {"real value", "INSERT INTO settings VALUES ('stage2', 2.5);", {"stage2 = 2.5"}},
        {"no value", "INSERT INTO settings VALUES ('done', NULL);", {"done = NULL"}},
        {"key that is no text",
         "INSERT INTO settings VALUES (X'00ff', 4);",
         {"a key of 2 bytes that is no text = 4"}},
        {"key with a space, and two bad rows",
         "INSERT INTO settings VALUES ('Jet Ski', 'x'), ('musicbool', 9999999999);",
         {"\"Jet Ski\" = x", "musicbool = 9999999999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTestFolder folder;
        const std::string path = folder.file("settings.db");
        writeStoreRows(path, c.rows);
        if (::testing::Test::HasFatalFailure()) return;
        // Read before the open, which replaces the file at this path.
        const std::string original = readBytes(path);

        std::string message;
        {
            auto store = SqliteSettings::open(path, &message);
            ASSERT_TRUE(store) << message;
            const auto aside = filesStartingWith(folder.path(), "settings.db.damaged-");
            ASSERT_EQ(aside.size(), 1u) << message;
            EXPECT_TRUE(readBytes(aside[0]) == original);
            EXPECT_TRUE(contains(message, "\"" + aside[0] + "\"")) << message;
            EXPECT_TRUE(contains(message, "the other 3 entries carried over")) << message;
            for (const std::string& d : c.dropped)
                EXPECT_TRUE(contains(message, d)) << message;
            // all() sorts by byte value, capitals before small letters, so "Zamda CX-5" comes
            // before "stage1" although it was inserted after it.
            const std::vector<std::pair<std::string, int32_t>> kept = {
                {"Money", 1200}, {"Zamda CX-5", 1}, {"stage1", 3}};
            EXPECT_EQ(store->all(), kept);
            EXPECT_EQ(store->pendingCount(), 0u); // already in the fresh file
        }
        // The block above has closed the store, so this reads what is in the fresh file; an empty
        // message means that no bad row came along.
        auto reopened = SqliteSettings::open(path, &message);
        ASSERT_TRUE(reopened);
        EXPECT_EQ(message, "");
        EXPECT_EQ(reopened->getInt("Money"), 1200);
        EXPECT_EQ(reopened->getInt("Zamda CX-5"), 1);
    }
}
