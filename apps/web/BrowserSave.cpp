#include "apps/web/BrowserSave.h"

#include <emscripten.h>

// clang-format off
// Mounts IDBFS on `folder` and reads what IndexedDB holds for it; answers once through
// _shorelineSaveLoaded(save, ok, why). A browser without IndexedDB answers "not ok" at once, and one whose
// storage has not answered within `timeoutMs` (a blocked or broken IndexedDB) answers "not ok" then.
EM_JS(void, browserSaveMount, (BrowserSave* save, const char* folder, int timeoutMs), {
    const path = UTF8ToString(folder);
    let answered = false;
    const answer = (ok, why) => {
        if (answered) return;
        answered = true;
        ccall('shorelineSaveLoaded', null, ['number', 'number', 'string'], [save, ok ? 1 : 0, why]);
    };
    try {
        if (typeof indexedDB === 'undefined' || indexedDB === null)
            return answer(false, 'this browser offers no IndexedDB');
        setTimeout(() => answer(false, "the browser's storage did not open within " +
                                       Math.round(timeoutMs / 1000) + ' s'), timeoutMs);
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

BrowserSave::BrowserSave(std::string folder, int timeoutMs) : folder_(std::move(folder)) {
    browserSaveMount(this, folder_.c_str(), timeoutMs);
}

void BrowserSave::loaded(bool ok, const std::string& why) {
    if (state_ != State::Loading) return;
    state_ = ok ? State::Ready : State::Unavailable;
    problem_ = ok ? std::string() : why;
}

void BrowserSave::sync() {
    if (state_ != State::Ready || stopped_) return;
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

void BrowserSave::stop() {
    stopped_ = true;
}
