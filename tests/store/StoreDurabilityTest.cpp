// Which commits reach the disk: a file system wrapper under SQLite counts the syncs that each commit asks
// for, so the tests see the durability that SqliteSettings.h promises rather than a flag.
#include "platform/store/SqliteSettings.h"
#include "tests/support/TestEngine.h"

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/Engine.h"
#include "tests/store/StoreTestFolder.h"

namespace {
// The default file system of SQLite, with every file's xSync counted. Installed as the default while a test
// runs; SQLite calls it through plain function pointers, hence the static members.
struct SyncCountingVfs {
    // SQLite allocates szOsFile bytes for each file and treats them as a sqlite3_file, so `base`
    // has to stay the first member. The file of the real VFS needs a different size, so it lives
    // in a block of its own behind `real`.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};
    // Shared by every open file, so the syncs of the database and of its log add up in one number.
    static inline int syncs = 0;

    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Opens the real file in its own block, then hands SQLite a method table that forwards to it.
    // SQLite reads base.pMethods afterwards: null means that there is nothing to close.
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        file->real = static_cast<sqlite3_file*>(sqlite3_malloc(real->szOsFile));
        // Zeroed so that pMethods reads as null below if the real xOpen never sets it.
        std::memset(file->real, 0, static_cast<std::size_t>(real->szOsFile));
        const int rc = real->xOpen(real, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || !file->real->pMethods) {
            sqlite3_free(file->real);
            // With null here SQLite does not call xClose for this file, so the block has to be
            // freed on this path.
            file->base.pMethods = nullptr;
            return rc;
        }
        // The copy supplies iVersion; each function pointer is replaced below. The forwarders look
        // up the real table through inner(f) on every call, so one static table can serve files
        // whose real tables differ.
        methods = *file->real->pMethods;
        // The real file is closed first, since xClose still works on the block that is freed after
        // it.
        methods.xClose = [](sqlite3_file* f) {
            sqlite3_file* r = inner(f);
            const int rc = r->pMethods->xClose(r);
            sqlite3_free(r);
            return rc;
        };
        methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xRead(inner(f), b, n, o);
        };
        methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            return inner(f)->pMethods->xWrite(inner(f), b, n, o);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
            return inner(f)->pMethods->xTruncate(inner(f), s);
        };
        // Counts the request before passing it on, so a sync that fails counts as well.
        methods.xSync = [](sqlite3_file* f, int flags) {
            ++syncs;
            return inner(f)->pMethods->xSync(inner(f), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
            return inner(f)->pMethods->xFileSize(inner(f), s);
        };
        methods.xLock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); };
        methods.xUnlock = [](sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return inner(f)->pMethods->xFileControl(inner(f), op, a);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
        };
        methods.xShmMap = [](sqlite3_file* f, int i, int s, int e, void volatile** p) {
            return inner(f)->pMethods->xShmMap(inner(f), i, s, e, p);
        };
        methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
        };
        methods.xShmBarrier = [](sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); };
        methods.xShmUnmap = [](sqlite3_file* f, int d) { return inner(f)->pMethods->xShmUnmap(inner(f), d); };
        methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            return inner(f)->pMethods->xFetch(inner(f), o, n, p);
        };
        methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            return inner(f)->pMethods->xUnfetch(inner(f), o, p);
        };
        file->base.pMethods = &methods;
        return rc;
    }

    SyncCountingVfs() {
        // Must run before the registration below, or the lookup could return this wrapper and
        // xOpen would call itself.
        real = sqlite3_vfs_find(nullptr);
        // Calls that are not about an open file, such as delete and access, keep the real
        // functions through this copy.
        vfs = *real;
        vfs.zName = "shoreline-sync-counting";
        // Makes SQLite reserve room for File instead of for the real VFS's own file type.
        vfs.szOsFile = sizeof(File);
        vfs.xOpen = open;
        // The 1 makes it the default, so a store that names no VFS opens its files through it.
        sqlite3_vfs_register(&vfs, 1);
        syncs = 0;
    }
    ~SyncCountingVfs() {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
    /** Syncs since the last call. */
    static int take() {
        const int n = syncs;
        syncs = 0;
        return n;
    }
};
} // namespace

// The steps share one store and run in order: each expectation depends on what the earlier steps
// left unsynced or already saved.
TEST(StoreDurabilityTest, OrdinaryCommitsDoNotSyncDurableKeysAndDurableCommitsDo) {
    // Declared first, so it is installed before the store opens and removed only after the store
    // has closed.
    SyncCountingVfs counting;
    StoreTestFolder folder;
    auto store = SqliteSettings::open(folder.file("settings.db"));
    ASSERT_TRUE(store);
    store->addDurableKey("Money");
    // Drops the syncs that opening the store caused.
    SyncCountingVfs::take();

    struct Step {
        const char* name;
        void (*act)(StoredSettings&);
        bool synced;
    };
    // A changed durable key syncs the whole commit, including ordinary keys written with it;
    // writing 250 over 250 changes nothing and syncs nothing. After "Car" is committed without a
    // sync, syncNextCommit forces one although the queue is empty. Asked again at once, it finds
    // nothing left to sync.
    const Step steps[] = {
        {"an ordinary frame", [](StoredSettings& s) { s.setInt("stage1", 1); }, false},
        {"another ordinary frame", [](StoredSettings& s) { s.setInt("Levels_completed", 4); }, false},
        {"coins change", [](StoredSettings& s) { s.setInt("Money", 250); }, true},
        {"coins written unchanged", [](StoredSettings& s) { s.setInt("Money", 250); }, false},
        {"a frame with an ownership key and coins",
         [](StoredSettings& s) {
             s.setInt("Jet Ski", 1);
             s.setInt("Money", 50);
         },
         true},
        {"a frame after it", [](StoredSettings& s) { s.setInt("Car", 3); }, false},
        {"a scene change with nothing new", [](StoredSettings& s) { s.syncNextCommit(); }, true},
        {"a scene change right after it", [](StoredSettings& s) { s.syncNextCommit(); }, false},
        {"a durable commit of one write",
         [](StoredSettings& s) {
             s.setInt("number", 2);
             s.syncNextCommit();
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*store);
        ASSERT_TRUE(store->commit()) << store->lastError();
        // Only zero or more than zero matters, because the number of syncs in one commit is up to
        // SQLite.
        EXPECT_EQ(SyncCountingVfs::take() > 0, step.synced);
        EXPECT_FALSE(store->fullSyncDue());
    }
}

// Follows the same rule through the engine: a frame's commit stays unsynced until a scene change
// or the engine's destruction.
TEST(StoreDurabilityTest, TheEngineSyncsAtSceneChangesAndAtExit) {
    SyncCountingVfs counting;
    StoreTestFolder folder;
    GameEngineOptions options;
    options.storePath = folder.file("settings.db");
    options.consoleLog = false;
    auto engine = std::make_unique<TestEngine>(options);
    engine->runFrame(1.0f / 60.0f);
    // Drops the syncs of start-up and of the first frame, so the next count belongs to one frame
    // alone.
    SyncCountingVfs::take();

    engine->store().setInt("stage1", 1);
    engine->runFrame(1.0f / 60.0f);
    EXPECT_EQ(SyncCountingVfs::take(), 0); // an ordinary frame's commit

    engine->replaceScene(engine->makeScene("Next", -1));
    EXPECT_GT(SyncCountingVfs::take(), 0); // the frame's commit before it is synced now

    engine->store().setInt("stage2", 1);
    engine->runFrame(1.0f / 60.0f);
    // Clears the count after the frame, so whatever is counted next comes from destroying the
    // engine.
    SyncCountingVfs::take();
    engine.reset();
    EXPECT_GT(SyncCountingVfs::take(), 0);
}
