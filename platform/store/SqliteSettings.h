// SqliteSettings: the stored settings (platform/core/StoredSettings.h) kept in an SQLite file.
//
// Reads and writes go to an in-memory copy, so a write is seen at once by every later read and a read never
// touches the disk or allocates. Writes are queued; `commit()` puts every queued write into the SQLite file
// in one transaction. The game loop commits at the end of each frame, at each scene change and at exit. The
// file runs in WAL mode and holds one table, `settings(key TEXT PRIMARY KEY, value INTEGER)`.
//
// Durability, exactly: every commit is atomic. An ordinary commit runs with synchronous=NORMAL (about 25 µs):
// it survives a crash or kill of the process at any moment, so a crashed game loses at most the frame in
// progress, but it is not yet synced to the disk and a power cut or a crash of the system may lose it.
// A full commit runs with synchronous=FULL (about 220 µs) and syncs the log, so it survives a power cut,
// together with every commit before it. Full commits happen at scene changes and at exit (the engine calls
// `syncNextCommit()` there), in `commitDurably()`, in the destructor, and in every commit that carries a
// write of a durable key (`addDurableKey`; the game names "Money" and "Unlockall", so coins and the
// ownership keys written with them, a few times a minute at most). A power cut therefore loses at most the
// ordinary commits since the last full one: writes of other keys within the running scene.
//
//     std::string problem;
//     std::unique_ptr<StoredSettings> store = SqliteSettings::open(SqliteSettings::defaultPath(), &problem);
//     if (!store) store = SqliteSettings::open(":memory:");    // keep playing; nothing will persist
//     if (!problem.empty()) logWarning(problem);
//     store->addDurableKey("Money");
//     store->setInt("Money", store->getInt("Money") + 100);
//     if (!store->commit()) logWarning(store->lastError());     // still queued; the next commit retries
//
// A store file that is sound but cannot be written (a full disk, a read-only file or folder, a lock held by
// another process) is still opened: its values are read (read-only, so that nothing of it changes) and show
// as usual, `lastMessage()` says once that progress cannot be saved, and `canSave()` stays false. Writes are
// kept in memory and queued; each commit, at most once per `setWriteRetryInterval` (2 s unless set), tries
// to open the file for writing again, and the first that succeeds saves everything queued, memory winning
// over the file.
//
// Only a regular file is used: a path (or a -wal, -shm or -journal side file) that is a folder, a pipe, a
// device or a socket is refused at open with a message and left exactly as it is.
//
// A file that is not a usable store (not a database, corrupted, or holding a table of another shape) is
// never written over: at open it is renamed to "<path>.damaged-<UTC yyyymmdd-hhmmss>" (with ".2", ".3", ...
// when that name is taken), its -wal, -shm and -journal side files go along with it, and a fresh store starts
// at the original path. `lastMessage()` then says so, naming both paths. When the file is sound but some rows
// are not a text key with a 32-bit integer value, it is moved aside the same way and every other row is
// carried into the fresh store; the message names the rows that were dropped.
//
// A write-ahead log (<path>-wal) whose header is damaged cannot be applied, and SQLite would silently start
// it afresh: before opening, such a log is renamed to "<path>-wal.damaged-<stamp>" and `lastMessage()` says
// what was kept where (the commits in it are missing from the store).
//
// One store is used from one thread (the game loop's). Several processes may open the same file; each keeps
// its own copy of the values, and the last commit of a key wins.
#pragma once

#include "platform/core/StoredSettings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqliteSettings final : public StoredSettings {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    /**
     * Opens the store at `path` (":memory:" for one that lives only as long as the object), creating the file
     * and its folder when missing and moving a damaged file aside. A file that cannot be written is opened
     * for reading (canSave() false; see the top of this file). Returns nullptr when no store could be opened
     * (a folder not creatable, a path that is not a regular file, a damaged file that cannot be moved aside);
     * `message`, when given, then receives the reason, and otherwise whatever `lastMessage()` says.
     */
    static std::unique_ptr<SqliteSettings> open(const std::string& path, std::string* message = nullptr);

    /**
     * $SHORELINE_STORE when set; else $XDG_DATA_HOME/shoreline/settings.db (when set and absolute); else
     * $HOME/.local/share/shoreline/settings.db; else "shoreline/settings.db" under the working folder.
     */
    static std::string defaultPath();

    explicit SqliteSettings(Passkey);
    /** Commits what is still queued (best effort: call commit() first to learn whether it worked). */
    ~SqliteSettings() override;

    using StoredSettings::getInt;
    int32_t getInt(std::string_view key, int32_t fallback) const override;
    void setInt(std::string_view key, int32_t value) override;
    bool hasKey(std::string_view key) const override;
    std::vector<std::pair<std::string, int32_t>> all() const override;

    /**
     * Writes every queued write in one transaction; does nothing when none is queued. On failure nothing of
     * it reaches the file, every write stays queued for the next commit, `lastError()` says why, and the
     * result is false.
     */
    bool commit() override;
    /** Commits with a full sync (see the top of this file), and syncs what earlier commits left unsynced. */
    bool commitDurably() override;
    void syncNextCommit() override { fullSyncDue_ = true; }
    void addDurableKey(std::string key) override;
    bool fullSyncDue() const override { return fullSyncDue_; }

    /** Number of keys whose latest value has not reached the file yet. */
    std::size_t pendingCount() const override { return pending_.size(); }
    std::uint64_t commitCount() const override { return commits_; }

    /** False while the file cannot be written (see the top of this file) or the latest commit failed. */
    bool canSave() const override { return writeProblem_.empty() && error_.empty(); }
    /** Least time between two tries to open an unwritable file for writing again. */
    void setWriteRetryInterval(std::chrono::milliseconds interval) override {
        writeRetryInterval_ = interval;
    }

    const std::string& lastMessage() const override { return message_; }
    const std::string& lastError() const override { return error_; }
    const std::string& path() const override { return path_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    struct Entry {
        int32_t value = 0;
        bool pending = false;
    };
    using Values = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

    enum class Outcome { Ready, Damaged, Failed };

    Outcome connect(std::string& problem);
    Outcome loadValues(std::string& problem);
    Outcome prepareStatements(std::string& problem);
    void disconnect();
    /** Reads the values of the file without writing anything; false (with why) when it cannot. */
    bool readOnly(std::string& problem);
    /** Opens the file for writing again when it is time to try; true when it is open now. */
    bool retryWriting();
    bool runStatement(sqlite3_stmt* statement);

    std::string path_;
    std::string message_;
    std::string error_;
    Values values_;
    // Entries of values_ whose write is queued. Map nodes never move and keys are never erased, so the
    // pointers stay valid; the vector keeps its capacity, so a frame's writes allocate nothing.
    std::vector<Values::value_type*> pending_;
    std::uint64_t commits_ = 0;

    // Rows of the wrong kind met by loadValues; the other rows are carried into a fresh store.
    std::vector<std::string> dropped_;
    std::unordered_set<std::string, KeyHash, std::equal_to<>> durableKeys_;
    bool fullSyncDue_ = false;
    bool unsynced_ = false; // an ordinary commit happened since the last full sync
    // Why the file could not be opened for writing; empty once it is (or always was) open.
    std::string writeProblem_;
    bool triedWriting_ = false;
    std::chrono::steady_clock::time_point lastWriteTry_{};
    std::chrono::milliseconds writeRetryInterval_{2000};

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
    Statement begin_;
    Statement upsert_;
    Statement end_;
    Statement rollback_;
    Statement syncFull_;
    Statement syncNormal_;
};
