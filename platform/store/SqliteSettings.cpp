#include "platform/store/SqliteSettings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

static constexpr int busyTimeoutMs = 200;
static constexpr const char* sideSuffixes[] = {"-wal", "-shm", "-journal"};

static bool isMemoryPath(const std::string& path) {
    return path == ":memory:";
}

/** Corruption and "not a database" mean the file itself is bad; any other failure may pass. */
static bool meansDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

/**
 * True when the file at `path` has content that does not start like an SQLite database. Checked before SQLite
 * sees the file, because SQLite would rebuild side files of a stray WAL next to it. Opened without blocking
 * and read only when it is a regular file, so that a pipe put in its place cannot hang the game.
 */
static bool lacksDatabaseHeader(const std::string& path) {
    static constexpr char header[] = "SQLite format 3"; // with its terminating zero: 16 bytes
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false; // missing or unreadable: SQLite makes it or says why not
    struct stat info {};
    char start[sizeof header] = {};
    ssize_t got = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (got < static_cast<ssize_t>(sizeof start)) {
            const ssize_t n = ::read(fd, start + got, sizeof start - static_cast<std::size_t>(got));
            if (n <= 0) break;
            got += n;
        }
    }
    ::close(fd);
    return got > 0 &&
           (got < static_cast<ssize_t>(sizeof start) || !std::equal(start, start + sizeof start, header));
}

/** What a file that exists at `path` is, when it is not a regular file; "" for a regular or missing one. */
static std::string oddKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        struct stat link {};
        return ::lstat(path.c_str(), &link) == 0 ? "a symbolic link to nothing" : "";
    }
    if (S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "a folder";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISCHR(info.st_mode)) return "a character device";
    if (S_ISBLK(info.st_mode)) return "a block device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a regular file";
}

static uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

/**
 * Why the write-ahead log at `walPath` cannot be applied, or "" when it is missing, empty or has a sound
 * header. SQLite treats a log with a bad header as empty and starts it afresh, so the commits in it would be
 * lost without a word: the header is checked here first (its magic number, format version, page size and
 * checksum, as the file format defines them).
 */
static std::string walHeaderProblem(const std::string& walPath) {
    const int fd = ::open(walPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat info {};
    unsigned char h[32] = {};
    ssize_t got = 0;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        while (got < static_cast<ssize_t>(sizeof h)) {
            const ssize_t n = ::read(fd, h + got, sizeof h - static_cast<std::size_t>(got));
            if (n <= 0) break;
            got += n;
        }
    }
    ::close(fd);
    if (!regular || info.st_size == 0) return "";
    if (got < static_cast<ssize_t>(sizeof h)) return "it is shorter than a log header";
    const uint32_t magic = bigEndian32(h);
    if (magic != 0x377f0682u && magic != 0x377f0683u) return "its header does not start like a log";
    if (bigEndian32(h + 4) != 3007000u) return "its header names an unknown format version";
    const uint32_t pageSize = bigEndian32(h + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return "its header names an impossible page size";
    // The checksum runs over the first 24 bytes as 32-bit words, big-endian when the magic number is odd.
    const bool big = (magic & 1u) != 0;
    uint32_t s0 = 0, s1 = 0;
    for (int i = 0; i < 24; i += 8) {
        uint32_t x0 = bigEndian32(h + i), x1 = bigEndian32(h + i + 4);
        if (!big) {
            x0 = __builtin_bswap32(x0);
            x1 = __builtin_bswap32(x1);
        }
        s0 += x0 + s1;
        s1 += x1 + s0;
    }
    if (s0 != bigEndian32(h + 24) || s1 != bigEndian32(h + 28)) return "its header checksum is wrong";
    return "";
}

static std::string describeError(sqlite3* db, int code) {
    if (db) return fmt::format("{} (SQLite error {})", sqlite3_errmsg(db), code);
    return fmt::format("{} (SQLite error {})", sqlite3_errstr(code), code);
}

/** Runs `sql` to the end; `firstText`, when given, receives the first column of the first row. */
static int runSql(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (first && firstText) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            *firstText = text ? text : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

static std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    return fmt::format("{:%Y%m%d-%H%M%S}", fmt::gmtime(now));
}

static bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

/**
 * Renames `from` to `to` unless `to` exists. A hard link makes the check and the move one step where the file
 * system has them; elsewhere the name is checked first. Sets `taken` when `to` exists.
 */
static std::error_code moveWithoutReplacing(const std::string& from, const std::string& to, bool& taken) {
    taken = false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return {};
        return {errno, std::generic_category()};
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        taken = true;
        return {};
    }
    if (linkError != EPERM && linkError != ENOTSUP && linkError != EOPNOTSUPP && linkError != EMLINK &&
        linkError != ENOSYS && linkError != EXDEV) {
        return {linkError, std::generic_category()};
    }
    if (exists(to)) {
        taken = true;
        return {};
    }
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec;
}

/**
 * Moves the damaged file at `path` and its side files to a free "<path>.damaged-<stamp>" name, returned in
 * `aside`. False (with `problem` set) when something could not be moved.
 */
static bool moveAside(const std::string& path, std::string& aside, std::string& problem) {
    const std::string base = path + ".damaged-" + utcStamp();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? base : fmt::format("{}.{}", base, attempt);
        bool sideTaken = false;
        for (const char* suffix : sideSuffixes)
            sideTaken = sideTaken || exists(candidate + suffix);
        if (sideTaken) continue;
        bool taken = false;
        if (const std::error_code ec = moveWithoutReplacing(path, candidate, taken)) {
            problem = fmt::format("cannot move \"{}\" to \"{}\": {}", path, candidate, ec.message());
            return false;
        }
        if (taken) continue;
        aside = candidate;
        // A stale journal or WAL left at the path would be played back into the fresh store.
        for (const char* suffix : sideSuffixes) {
            const std::string side = path + suffix;
            if (!exists(side)) continue;
            const std::error_code ec = moveWithoutReplacing(side, candidate + suffix, taken);
            if (ec || taken) {
                problem = fmt::format("moved \"{}\" to \"{}\" but cannot move \"{}\" along: {}", path,
                                      candidate, side, ec ? ec.message() : "target exists");
                return false;
            }
        }
        return true;
    }
    problem = fmt::format("no free name to move \"{}\" aside", path);
    return false;
}

/** Moves a write-ahead log that cannot be applied to a free "<log>.damaged-<stamp>" name, returned in
 * `aside`. */
static bool moveLogAside(const std::string& wal, std::string& aside, std::string& problem) {
    const std::string base = wal + ".damaged-" + utcStamp();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? base : fmt::format("{}.{}", base, attempt);
        bool taken = false;
        if (const std::error_code ec = moveWithoutReplacing(wal, candidate, taken)) {
            problem = fmt::format("cannot move \"{}\" to \"{}\": {}", wal, candidate, ec.message());
            return false;
        }
        if (taken) continue;
        aside = candidate;
        return true;
    }
    problem = fmt::format("no free name to move \"{}\" aside", wal);
    return false;
}

/** The key of a dropped row as scripts write it, or what kind of key it has when it is no text. */
static std::string rowName(sqlite3_stmt* row) {
    switch (sqlite3_column_type(row, 0)) {
    case SQLITE_TEXT:
        break;
    case SQLITE_NULL:
        return "a key that is NULL";
    case SQLITE_BLOB:
        return fmt::format("a key of {} bytes that is no text", sqlite3_column_bytes(row, 0));
    default:
        return fmt::format("a key {} that is no text",
                           reinterpret_cast<const char*>(sqlite3_column_text(row, 0)));
    }
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    return StoredSettings::quoteKey(
        std::string_view(key, static_cast<std::size_t>(sqlite3_column_bytes(row, 0))));
}

std::unique_ptr<SqliteSettings> SqliteSettings::open(const std::string& path, std::string* message) {
    auto store = std::make_unique<SqliteSettings>(Passkey{});
    store->path_ = path;
    std::string problem;
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return std::unique_ptr<SqliteSettings>();
    };
    if (path.empty()) return fail("cannot open the stored settings: no file name given");

    if (!isMemoryPath(path)) {
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::filesystem::create_directories(folder, ec);
            if (ec) {
                return fail(fmt::format("cannot create the folder \"{}\" for the stored settings: {}",
                                        folder.string(), ec.message()));
            }
        }
    }

    if (!isMemoryPath(path)) {
        // Only a regular file is ever opened, moved or replaced: a pipe would hang every open, and a device
        // or a folder is nothing the store may rename.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const std::string file = path + suffix;
            if (const std::string kind = oddKind(file); !kind.empty())
                return fail(fmt::format("cannot open the stored settings file \"{}\": \"{}\" is {}, not a "
                                        "regular file; it was left as it is",
                                        path, file, kind));
        }
        // A log that cannot be applied is kept aside before SQLite would start it afresh. When the database
        // itself is damaged, its log goes aside along with it below instead.
        const std::string wal = path + "-wal";
        if (const std::string why = walHeaderProblem(wal); !why.empty() && !lacksDatabaseHeader(path)) {
            std::string aside, moveProblem;
            if (!moveLogAside(wal, aside, moveProblem))
                return fail(fmt::format("the write-ahead log \"{}\" of the stored settings cannot be applied "
                                        "({}), and {}",
                                        wal, why, moveProblem));
            store->message_ = fmt::format("the write-ahead log \"{}\" of the stored settings could not be "
                                          "applied ({}); it was kept as \"{}\", and the commits in it are "
                                          "missing from \"{}\"",
                                          wal, why, aside, path);
        }
    }

    Outcome outcome = store->connect(problem);
    if (outcome == Outcome::Damaged && !isMemoryPath(path)) {
        // Rows that were read soundly from a file that is damaged only in some rows go into the fresh store.
        std::vector<std::pair<std::string, int32_t>> carried;
        const std::vector<std::string> dropped = std::move(store->dropped_);
        if (!dropped.empty())
            for (const auto& [key, entry] : store->values_)
                carried.emplace_back(key, entry.value);
        std::sort(carried.begin(), carried.end());
        store->disconnect();
        std::string aside;
        std::string moveProblem;
        if (!moveAside(path, aside, moveProblem)) {
            return fail(fmt::format("the stored settings file \"{}\" is damaged ({}), and {}", path, problem,
                                    moveProblem));
        }
        std::string damage =
            fmt::format("the stored settings file \"{}\" was damaged ({}); it was moved to \"{}\" "
                        "and a fresh store was started at \"{}\"",
                        path, problem, aside, path);
        if (!dropped.empty()) {
            std::string names;
            for (const std::string& d : dropped)
                names += (names.empty() ? "" : ", ") + d;
            damage += fmt::format(" with the other {} entr{} carried over; dropped: {}", carried.size(),
                                  carried.size() == 1 ? "y" : "ies", names);
        }
        store->message_ += (store->message_.empty() ? "" : "; ") + damage;
        problem.clear();
        outcome = store->connect(problem);
        if (outcome == Outcome::Ready && !carried.empty()) {
            for (const auto& [key, value] : carried)
                store->setInt(key, value);
            if (!store->commitDurably())
                store->message_ += "; the carried entries are not saved yet: " + store->lastError();
        }
    }
    if (outcome == Outcome::Failed && !isMemoryPath(path)) {
        // Sound but not writable (a full disk, a file or folder made read-only, a lock held elsewhere): what
        // the file holds is read, so that the player's progress shows, and writing is tried again later.
        store->disconnect();
        std::string reading;
        const std::size_t values = store->readOnly(reading) ? store->values_.size() : 0;
        store->writeProblem_ =
            fmt::format("the stored settings file \"{}\" cannot be written ({})", path, problem);
        std::string text =
            reading.empty() ? fmt::format("{}; its {} entr{} are read and shown, and saving is tried again "
                                          "later",
                                          store->writeProblem_, values, values == 1 ? "y" : "ies")
                            : fmt::format("{}, nor read ({}); progress is kept in memory and saving is tried "
                                          "again later",
                                          store->writeProblem_, reading);
        store->message_ += (store->message_.empty() ? "" : "; ") + text;
        store->error_ = store->writeProblem_;
        if (message) *message = store->message_;
        return store;
    }
    if (outcome != Outcome::Ready) {
        std::string text = fmt::format("cannot open the stored settings file \"{}\": {}", path, problem);
        if (!store->message_.empty()) text = store->message_ + "; then " + text;
        return fail(text);
    }
    if (message) *message = store->message_;
    return store;
}

std::string SqliteSettings::defaultPath() {
    const char* explicitPath = std::getenv("SHORELINE_STORE");
    if (explicitPath && *explicitPath) return explicitPath;
    const std::string file = "shoreline/settings.db";
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return fmt::format("{}/{}", dataHome, file);
    const char* home = std::getenv("HOME");
    if (home && *home) return fmt::format("{}/.local/share/{}", home, file);
    return file;
}

SqliteSettings::SqliteSettings(Passkey)
    : db_(nullptr, sqlite3_close_v2), begin_(nullptr, sqlite3_finalize), upsert_(nullptr, sqlite3_finalize),
      end_(nullptr, sqlite3_finalize), rollback_(nullptr, sqlite3_finalize),
      syncFull_(nullptr, sqlite3_finalize), syncNormal_(nullptr, sqlite3_finalize) {}

SqliteSettings::~SqliteSettings() {
    if (!db_ && !writeProblem_.empty() && !pending_.empty()) triedWriting_ = false; // one last try
    if (db_ || !writeProblem_.empty()) commitDurably();
    disconnect();
}

int32_t SqliteSettings::getInt(std::string_view key, int32_t fallback) const {
    const auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second.value;
}

void SqliteSettings::setInt(std::string_view key, int32_t value) {
    auto found = values_.find(key);
    if (found == values_.end()) {
        found = values_.emplace(std::string(key), Entry{value, false}).first;
    } else if (found->second.value == value) {
        return; // the file holds this value already, or will with the write that is queued
    }
    found->second.value = value;
    if (!durableKeys_.empty() && durableKeys_.find(key) != durableKeys_.end()) fullSyncDue_ = true;
    if (!found->second.pending) {
        found->second.pending = true;
        pending_.push_back(&*found);
    }
}

bool SqliteSettings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<std::pair<std::string, int32_t>> SqliteSettings::all() const {
    std::vector<std::pair<std::string, int32_t>> result;
    result.reserve(values_.size());
    for (const auto& [key, entry] : values_)
        result.emplace_back(key, entry.value);
    std::sort(result.begin(), result.end());
    return result;
}

bool SqliteSettings::runStatement(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    error_ =
        fmt::format("cannot save the stored settings to \"{}\": {}", path_, describeError(db_.get(), rc));
    return false;
}

void SqliteSettings::addDurableKey(std::string key) {
    durableKeys_.insert(std::move(key));
}

bool SqliteSettings::commitDurably() {
    fullSyncDue_ = true;
    return commit();
}

bool SqliteSettings::readOnly(std::string& problem) {
    values_.clear();
    pending_.clear();
    // Read-only first (it sees a write-ahead log when its index can be had); else, when there is no log to
    // miss, the file alone as it lies.
    std::error_code ec;
    const bool logHasCommits = std::filesystem::file_size(path_ + "-wal", ec) > 0 && !ec;
    // The path goes into a URI: every character that would end the path there is written as %XX.
    std::string file = "file:";
    for (const char c : path_)
        if (c == '%' || c == '?' || c == '#')
            file += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            file += c;
    std::vector<std::string> uris = {file + "?mode=ro", file + "?mode=ro&readonly_shm=1"};
    if (!logHasCommits) uris.push_back(file + "?immutable=1");
    for (const std::string& uri : uris) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(raw, sqlite3_close_v2);
        if (rc != SQLITE_OK) {
            problem = describeError(raw, rc);
            continue;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, busyTimeoutMs);
        db_ = std::move(reader);
        const Outcome loaded = loadValues(problem);
        db_.reset();
        dropped_.clear();
        if (loaded == Outcome::Ready) {
            problem.clear();
            return true;
        }
        values_.clear();
    }
    return false;
}

bool SqliteSettings::retryWriting() {
    const auto now = std::chrono::steady_clock::now();
    if (triedWriting_ && now - lastWriteTry_ < writeRetryInterval_) return false;
    triedWriting_ = true;
    lastWriteTry_ = now;
    // What is in memory wins over the file: it is what was read from it, and every write since.
    std::vector<std::pair<std::string, int32_t>> queued;
    for (const auto* entry : pending_)
        queued.emplace_back(entry->first, entry->second.value);
    Values kept = std::move(values_);
    std::string problem;
    if (connect(problem) == Outcome::Ready) {
        writeProblem_.clear();
        for (const auto& [key, value] : queued)
            setInt(key, value);
        return true;
    }
    disconnect();
    values_ = std::move(kept);
    pending_.clear();
    for (auto& entry : values_)
        if (entry.second.pending) pending_.push_back(&entry);
    return false;
}

bool SqliteSettings::commit() {
    if (!db_ && !writeProblem_.empty() && !retryWriting()) {
        error_ = writeProblem_;
        return false;
    }
    if (!db_) {
        if (pending_.empty()) {
            error_.clear();
            return true;
        }
        error_ = fmt::format("cannot save the stored settings to \"{}\": the store is closed", path_);
        return false;
    }
    if (pending_.empty()) {
        error_.clear();
        if (fullSyncDue_ && unsynced_) {
            // Nothing new, but earlier commits may sit in the log unsynced: a checkpoint syncs the log
            // before it copies it into the database, and the database after.
            const int rc =
                sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
                error_ = fmt::format("cannot sync the stored settings to \"{}\": {}", path_,
                                     describeError(db_.get(), rc));
                return false;
            }
            if (rc == SQLITE_OK) unsynced_ = false;
        }
        if (!unsynced_) fullSyncDue_ = false;
        return true;
    }
    const bool full = fullSyncDue_;
    if (full && !runStatement(syncFull_.get())) return false;
    bool ok = runStatement(begin_.get());
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = (*it)->first;
        sqlite3_bind_text(upsert_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert_.get(), 2, (*it)->second.value);
        ok = runStatement(upsert_.get());
    }
    sqlite3_clear_bindings(upsert_.get());
    if (ok) ok = runStatement(end_.get());
    if (!ok) {
        // A failed statement or COMMIT may leave the transaction open; undo it so that nothing half-done
        // stays.
        if (!sqlite3_get_autocommit(db_.get())) {
            sqlite3_step(rollback_.get());
            sqlite3_reset(rollback_.get());
        }
        if (full) runStatement(syncNormal_.get());
        return false;
    }
    if (full) {
        // Back to the cheaper mode for the commits of ordinary frames; should that fail, the connection
        // simply keeps syncing fully.
        runStatement(syncNormal_.get());
        fullSyncDue_ = false;
        unsynced_ = false;
    } else {
        unsynced_ = true;
    }
    for (auto* entry : pending_)
        entry->second.pending = false;
    pending_.clear();
    ++commits_;
    error_.clear();
    return true;
}

void SqliteSettings::disconnect() {
    syncFull_.reset();
    syncNormal_.reset();
    begin_.reset();
    upsert_.reset();
    end_.reset();
    rollback_.reset();
    db_.reset();
}

SqliteSettings::Outcome SqliteSettings::connect(std::string& problem) {
    values_.clear();
    pending_.clear();
    if (!isMemoryPath(path_) && lacksDatabaseHeader(path_)) {
        problem = "it is not an SQLite database";
        return Outcome::Damaged;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw); // a handle comes back even when opening fails, and must be closed
    if (rc != SQLITE_OK) {
        problem = describeError(raw, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    sqlite3* db = db_.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Until the file has proven sound nothing may be written to it, not even a checkpoint when closing, so
    // that a damaged file is moved aside exactly as it was found.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) {
        problem = "the file cannot be written";
        return Outcome::Failed;
    }

    std::string verdict;
    rc = runSql(db, "PRAGMA quick_check", &verdict);
    if (rc != SQLITE_OK) {
        problem = describeError(db, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    if (verdict != "ok") {
        problem = "integrity check failed: " + verdict;
        return Outcome::Damaged;
    }

    if (const Outcome loaded = loadValues(problem); loaded != Outcome::Ready) return loaded;

    std::string mode;
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value INTEGER)"}) {
        rc = runSql(db, sql);
        if (rc != SQLITE_OK) {
            problem = describeError(db, rc);
            // After a clean check, a plain SQL error here means a schema object of ours is of the wrong kind.
            return meansDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? Outcome::Damaged : Outcome::Failed;
        }
    }
    if (const Outcome prepared = prepareStatements(problem); prepared != Outcome::Ready) return prepared;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Outcome::Ready;
}

SqliteSettings::Outcome SqliteSettings::loadValues(std::string& problem) {
    sqlite3* db = db_.get();
    // The table must be exactly ours: a key column that is the primary key and a value column.
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &raw, nullptr);
    Statement columns(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        problem = describeError(db, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    std::vector<std::pair<std::string, int>> found;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        found.emplace_back(name ? name : "", sqlite3_column_int(raw, 1));
    }
    if (rc != SQLITE_DONE) {
        problem = describeError(db, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    if (found.empty()) return Outcome::Ready; // a new file: the table is made next
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"value", 0}};
    if (found != expected) {
        problem = "its settings table does not have the columns (key TEXT PRIMARY KEY, value INTEGER)";
        return Outcome::Damaged;
    }

    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &raw, nullptr);
    Statement rows(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) {
        problem = describeError(db, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    dropped_.clear();
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const int keyType = sqlite3_column_type(raw, 0);
        const int valueType = sqlite3_column_type(raw, 1);
        const sqlite3_int64 value = sqlite3_column_int64(raw, 1);
        if (keyType != SQLITE_TEXT || valueType != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) {
            // Named before the value is read as text, which would change the column's type.
            std::string name = rowName(raw);
            const char* shown = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            dropped_.push_back(fmt::format("{} = {}", name, shown ? shown : "NULL"));
            continue;
        }
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const int keyBytes = sqlite3_column_bytes(raw, 0);
        values_.emplace(std::string(key, static_cast<std::size_t>(keyBytes)),
                        Entry{static_cast<int32_t>(value), false});
    }
    if (rc != SQLITE_DONE) {
        dropped_.clear();
        problem = describeError(db, rc);
        return meansDamage(rc) ? Outcome::Damaged : Outcome::Failed;
    }
    if (!dropped_.empty()) {
        problem = fmt::format("{} entr{} not a text key with a 32-bit integer value", dropped_.size(),
                              dropped_.size() == 1 ? "y is" : "ies are");
        return Outcome::Damaged;
    }
    return Outcome::Ready;
}

SqliteSettings::Outcome SqliteSettings::prepareStatements(std::string& problem) {
    const std::pair<Statement*, const char*> wanted[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&upsert_, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&end_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        {&syncFull_, "PRAGMA synchronous=FULL"},
        {&syncNormal_, "PRAGMA synchronous=NORMAL"},
    };
    for (const auto& [statement, sql] : wanted) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        statement->reset(raw);
        if (rc != SQLITE_OK) {
            problem = describeError(db_.get(), rc);
            return meansDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? Outcome::Damaged : Outcome::Failed;
        }
    }
    return Outcome::Ready;
}
