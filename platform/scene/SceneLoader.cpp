/*
 * Puts a loading screen over a pending scene load and keeps its bar in step. load() asks
 * SceneManager for the load and, unless a screen is still up, copies the screen prefab;
 * endOfFrame() then writes the progress to the bar and drops both once the load is done, failed or
 * superseded. A screen that cannot be loaded only costs a warning, and the load goes on.
 */
#include "platform/scene/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/scene/SceneManager.h"

std::shared_ptr<AsyncLoad> SceneLoader::load(std::string_view name) {
    SceneManager& scenes = engine().service<SceneManager>();
    std::shared_ptr<AsyncLoad> pending = scenes.loadAsync(name);
    // Returning before load_ is touched lets a refused request leave an earlier load and its
    // screen running.
    if (pending->failed()) return nullptr;
    load_ = pending;
    if (!screen_) {
        std::string error;
        if (SceneObject* tmpl = scenes.loadTemplate(screenPrefab, &error)) {
            SceneObject& copy = engine().instantiate(*tmpl);
            engine().keepAcrossScenes(copy);
            copy.setActive(true);
            screen_ = copy;
        } else {
            engine().log.warning("loading screen unavailable: " + error);
        }
    }
    showProgress();
    return load_;
}

void SceneLoader::showProgress() {
    if (!screen_ || !load_) return;
    SceneObject* fill = screen_->findChild("Bar/Fill");
    if (!fill) return;
    // The bar is whatever widget on "Bar/Fill" has a float "fillAmount" (an image): set by name, so the
    // loader needs to know nothing of widgets.
    for (const auto& b : fill->behaviours()) {
        FieldAccess field{};
        if (findField(*b, "fillAmount", field) && field.type == fieldTypeOf<float>()) {
            *static_cast<float*>(field.pointer) = load_->progress();
            return;
        }
    }
}

void SceneLoader::endOfFrame() {
    if (!load_) return;
    showProgress();
    if (load_->isDone() || load_->failed() || load_->superseded()) {
        if (screen_) engine().destroy(*screen_);
        screen_.reset();
        load_.reset();
    }
}
