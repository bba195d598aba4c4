// Stored settings: the game's persistent map from exact, case-sensitive string keys to signed 32-bit values.
//
// Reads and writes go to an in-memory copy, so a write is seen at once by every later read and a read never
// touches the disk or allocates. Writes are queued; `commit()` puts every queued write into the SQLite file
// in one transaction. The game loop commits at the end of each frame, at each scene change and at exit, so a
// crash loses at most the writes of the frame in progress. The file runs in WAL mode with synchronous=NORMAL
// and holds one table, `settings(key TEXT PRIMARY KEY, value INTEGER)`.
//
//     std::string problem;
//     auto store = StoredSettings::open(StoredSettings::defaultPath(), &problem);
//     if (!store) store = StoredSettings::open(":memory:");    // keep playing; nothing will persist
//     if (!problem.empty()) logWarning(problem);
//     store->setInt("Money", store->getInt("Money") + 100);
//     if (!store->commit()) logWarning(store->lastError());     // still queued; the next commit retries
//
// A file that is not a usable store (not a database, corrupted, or holding a table of another shape) is
// never written over: at open it is renamed to "<path>.damaged-<UTC yyyymmdd-hhmmss>" (with ".2", ".3", ...
// when that name is taken), its -wal, -shm and -journal side files go along with it, and a fresh store starts
// at the original path. `lastMessage()` then says so, naming both paths.
//
// One store is used from one thread (the game loop's). Several processes may open the same file; each keeps
// its own copy of the values, and the last commit of a key wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class StoredSettings {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    /**
     * Opens the store at `path` (":memory:" for one that lives only as long as the object), creating the file
     * and its folder when missing and moving a damaged file aside. Returns nullptr when no store could be
     * opened (folder not creatable, file not writable, disk error, file locked by another process);
     * `message`, when given, then receives the reason, and otherwise whatever `lastMessage()` says.
     */
    static std::unique_ptr<StoredSettings> open(const std::string& path, std::string* message = nullptr);

    /**
     * $SHORELINE_STORE when set; else $XDG_DATA_HOME/shoreline/settings.db (when set and absolute); else
     * $HOME/.local/share/shoreline/settings.db; else "shoreline/settings.db" under the working folder.
     */
    static std::string defaultPath();

    explicit StoredSettings(Passkey);
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;
    /** Commits what is still queued (best effort: call commit() first to learn whether it worked). */
    ~StoredSettings();

    /** The value under `key`, or 0 when it was never written. */
    int32_t getInt(std::string_view key) const { return getInt(key, 0); }
    /** The value under `key`, or `fallback` when it was never written. */
    int32_t getInt(std::string_view key, int32_t fallback) const;
    /** Replaces the value under `key` at once and queues the write for the next commit. */
    void setInt(std::string_view key, int32_t value);
    bool hasKey(std::string_view key) const;
    /** Every key and its value, sorted by key (byte order). */
    std::vector<std::pair<std::string, int32_t>> all() const;

    /**
     * Writes every queued write in one transaction; does nothing when none is queued. On failure nothing of
     * it reaches the file, every write stays queued for the next commit, `lastError()` says why, and the
     * result is false.
     */
    bool commit();
    /** Number of keys whose latest value has not reached the file yet. */
    std::size_t pendingCount() const { return pending_.size(); }
    /** Commits that wrote at least one value since the store opened (the browser build copies the file). */
    std::uint64_t commitCount() const { return commits_; }

    /** What opening had to report (a damaged file moved aside), or empty after a clean open. */
    const std::string& lastMessage() const { return message_; }
    /** Why the latest commit failed, or empty when it succeeded. */
    const std::string& lastError() const { return error_; }
    const std::string& path() const { return path_; }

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
    bool runStatement(sqlite3_stmt* statement);

    std::string path_;
    std::string message_;
    std::string error_;
    Values values_;
    // Entries of values_ whose write is queued. Map nodes never move and keys are never erased, so the
    // pointers stay valid; the vector keeps its capacity, so a frame's writes allocate nothing.
    std::vector<Values::value_type*> pending_;
    std::uint64_t commits_ = 0;

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_;
    Statement begin_;
    Statement upsert_;
    Statement end_;
    Statement rollback_;
};
