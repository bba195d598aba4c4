// BrowserSave: keeps a folder of the in-browser file system in the browser's own storage (IndexedDB), so
// that the stored settings file in it outlives a reload or a closed tab.
//
// The folder is mounted on emscripten's IDBFS: files in it live in memory and are written to IndexedDB only
// when asked. Opening starts reading what the browser kept; the game starts once state() is no longer
// Loading. After every commit of the stored settings the app calls sync(), which writes the folder back;
// a sync asked for while one is under way runs once that one has finished, so the last commit always
// reaches the browser. Without usable storage (a private window, storage turned off) the state is
// Unavailable and problem() says why: the game then keeps its progress in memory for this visit. The same
// holds when the storage does not answer in time. Once another tab has taken the save over, stop() ends
// the writes of this one.
//
//     BrowserSave save("/save", 10000);           // starts reading; 10 s at most
//     ...                                          // each animation frame:
//     if (save.state() == BrowserSave::State::Loading) return;
//     engine.runFrame(dt);
//     if (store.commitCount() != seen) { seen = store.commitCount(); save.sync(); }
//
// The object must outlive the browser's answers: the page's app owns it for the page's whole life.
#pragma once

#include <cstdint>
#include <string>

class BrowserSave {
public:
    enum class State { Loading, Ready, Unavailable };

    /** Mounts `folder` (made when missing) and starts reading it from the browser's storage; a storage that
     *  has not answered within `timeoutMs` counts as unavailable (a late answer is ignored). */
    BrowserSave(std::string folder, int timeoutMs);
    BrowserSave(const BrowserSave&) = delete;
    BrowserSave& operator=(const BrowserSave&) = delete;

    State state() const { return state_; }
    const std::string& folder() const { return folder_; }
    /** Why the storage is unavailable, or why the latest write failed; empty when all is well. */
    const std::string& problem() const { return problem_; }

    /** Writes the folder to the browser's storage (after the one under way, if any). */
    void sync();
    /** Writes that reached the browser's storage, and writes that failed. */
    std::uint64_t syncsDone() const { return done_; }
    std::uint64_t syncsFailed() const { return failed_; }
    bool syncing() const { return inFlight_; }
    /** No more writes from now on: the one under way, and one asked for before, still finish. */
    void stop();

    /** The browser's answers (called from the page's script). */
    void loaded(bool ok, const std::string& why);
    void synced(bool ok, const std::string& why);

private:
    void startSync();

    std::string folder_;
    State state_ = State::Loading;
    std::string problem_;
    bool inFlight_ = false;
    bool again_ = false;
    bool stopped_ = false;
    std::uint64_t done_ = 0;
    std::uint64_t failed_ = 0;
};
