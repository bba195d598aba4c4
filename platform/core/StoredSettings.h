// StoredSettings: the game's persistent map from exact, case-sensitive string keys to signed 32-bit values,
// as the engine and every behaviour see it (`Engine::store()`, `Behaviour::store()`).
//
// Reads and writes go to an in-memory copy, so a write is seen at once by every later read. Writes are
// queued; `commit()` puts every queued write into the backing file at once, or none of them. The engine
// commits at the end of each frame, and with a full sync (`syncNextCommit()`) at each scene change and at
// exit. A commit that carries a write of a durable key (`addDurableKey`) syncs fully as well.
//
//     StoredSettings& store = engine.store();
//     store.setInt("Money", store.getInt("Money") + 100);
//     if (!store.commit()) engine.log.warning(store.lastError());   // still queued; the next commit retries
//
// The engine is handed its store by the game's assembly (game/GameEngine.h); SqliteSettings
// (platform/store/SqliteSettings.h) keeps it in an SQLite file and says exactly which commits survive a crash
// and which a power cut.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StoredSettings {
public:
    virtual ~StoredSettings() = default;

    /** The value under `key`, or 0 when it was never written. */
    int32_t getInt(std::string_view key) const { return getInt(key, 0); }
    /** The value under `key`, or `fallback` when it was never written. */
    virtual int32_t getInt(std::string_view key, int32_t fallback) const = 0;
    /** Replaces the value under `key` at once and queues the write for the next commit. */
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    /** Every key and its value, sorted by key (byte order). */
    virtual std::vector<std::pair<std::string, int32_t>> all() const = 0;

    /**
     * Writes every queued write at once; does nothing when none is queued. On failure nothing of it is
     * saved, every write stays queued for the next commit, `lastError()` says why, and the result is false.
     */
    virtual bool commit() = 0;
    /** Commits with a full sync, and syncs what earlier commits left unsynced. */
    virtual bool commitDurably() = 0;
    /** The next commit that succeeds syncs fully: the engine asks for it at scene changes and at exit. */
    virtual void syncNextCommit() = 0;
    /** A commit that carries a write of `key` syncs fully. */
    virtual void addDurableKey(std::string key) = 0;
    /** True when the next commit will sync fully. */
    virtual bool fullSyncDue() const = 0;

    /** Number of keys whose latest value has not been saved yet. */
    virtual std::size_t pendingCount() const = 0;
    /** Commits that wrote at least one value since the store opened (the browser build copies the file). */
    virtual std::uint64_t commitCount() const = 0;

    /** False while the store cannot be saved (its file cannot be written) or the latest commit failed. */
    virtual bool canSave() const = 0;
    /** Least time between two tries to make a store that cannot be saved writable again. */
    virtual void setWriteRetryInterval(std::chrono::milliseconds interval) = 0;

    /** What opening had to report (a damaged file moved aside), or empty after a clean open. */
    virtual const std::string& lastMessage() const = 0;
    /** Why the latest commit failed, or empty when it succeeded. */
    virtual const std::string& lastError() const = 0;
    /** Where the store lives: its file, or ":memory:" for one that lives only as long as the object. */
    virtual const std::string& path() const = 0;

    /**
     * `key` as a token of a scenario script: as it is, or in double quotes (with \" and \\) when it is empty,
     * starts with '"' or '#', or holds a space or a control character; inside quotes a control character is
     * written \n, \r, \t or \xHH, so that every key prints on one line and no two keys print alike.
     */
    static std::string quoteKey(std::string_view key);

protected:
    StoredSettings() = default;
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;
};
