// AsyncLoad: a pending scene load, as the loading screens see it.
//
// SceneManager::loadAsync hands one out (shared, so a process-wide slot may keep it after its scene has
// gone). Its progress rises from 0 to 0.9 while the scene is being made, over at least the manager's
// minimum load time of unscaled time (so a loading bar visibly fills even while the game is frozen), and
// is 1 once the new scene has replaced the running one.
//
//     std::shared_ptr<AsyncLoad> load = engine.service<SceneManager>().loadAsync(3);
//     filler->fillAmount = load->progress();           // every frame
//     if (load->failed()) logWarning(load->error());
#pragma once

#include <string>

class AsyncLoad {
public:
    AsyncLoad(int buildIndex, std::string sceneName)
        : buildIndex_(buildIndex), sceneName_(std::move(sceneName)) {}

    /** 0..1; rises over several frames with unscaled time. */
    float progress() const { return progress_; }
    /** True once the loaded scene has replaced the running one. */
    bool isDone() const { return done_; }
    /** Bad scene data (or an unknown scene): the running scene stays; error() says why. */
    bool failed() const { return failed_; }
    /** A later load request won; this one stopped where it was. */
    bool superseded() const { return superseded_; }
    const std::string& error() const { return error_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& sceneName() const { return sceneName_; }

private:
    friend class SceneManager;

    int buildIndex_;
    std::string sceneName_;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    bool superseded_ = false;
    std::string error_;
};
