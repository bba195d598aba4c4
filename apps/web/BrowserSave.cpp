#include "apps/web/BrowserSave.h"

#include <emscripten.h>

// clang-format off
// Mounts IDBFS on `folder` and reads what IndexedDB holds for it; answers through
// _shorelineSaveLoaded(save, ok, why). A browser without IndexedDB answers "not ok" at once.
EM_JS(void, browserSaveMount, (BrowserSave* save, const char* folder), {
    const path = UTF8ToString(folder);
    const answer = (ok, why) => ccall('shorelineSaveLoaded', null, ['number', 'number', 'string'],
                                      [save, ok ? 1 : 0, why]);
    try {
        if (typeof indexedDB === 'undefined' || indexedDB === null)
            return answer(false, 'this browser offers no IndexedDB');
        try { FS.mkdir(path); } catch (e) { /* already there */ }
        FS.mount(IDBFS, {}, path);
        FS.syncfs(true, (err) => answer(!err, err ? String(err.message || err) : ""));
    } catch (e) {
        answer(false, String(e.message || e));
    }
});

// Writes the mounted folders to IndexedDB; answers through _shorelineSaveSynced(save, ok, why).
EM_JS(void, browserSaveSync, (BrowserSave* save), {
    const answer = (ok, why) => ccall('shorelineSaveSynced', null, ['number', 'number', 'string'],
                                      [save, ok ? 1 : 0, why]);
    try {
        FS.syncfs(false, (err) => answer(!err, err ? String(err.message || err) : ""));
    } catch (e) {
        answer(false, String(e.message || e));
    }
});
// clang-format on

extern "C" {
EMSCRIPTEN_KEEPALIVE void shorelineSaveLoaded(BrowserSave* save, int ok, const char* why) {
    save->loaded(ok != 0, why);
}
EMSCRIPTEN_KEEPALIVE void shorelineSaveSynced(BrowserSave* save, int ok, const char* why) {
    save->synced(ok != 0, why);
}
}

BrowserSave::BrowserSave(std::string folder) : folder_(std::move(folder)) {
    browserSaveMount(this, folder_.c_str());
}

void BrowserSave::loaded(bool ok, const std::string& why) {
    state_ = ok ? State::Ready : State::Unavailable;
    problem_ = ok ? std::string() : why;
}

void BrowserSave::sync() {
    if (state_ != State::Ready) return;
    if (inFlight_) {
        again_ = true;
        return;
    }
    startSync();
}

void BrowserSave::startSync() {
    inFlight_ = true;
    again_ = false;
    browserSaveSync(this);
}

void BrowserSave::synced(bool ok, const std::string& why) {
    inFlight_ = false;
    if (ok) {
        ++done_;
        problem_.clear();
    } else {
        ++failed_;
        problem_ = why;
    }
    if (again_) startSync();
}
