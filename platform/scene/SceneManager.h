// SceneManager: the build list, scene files and prefabs, and loading scenes at once or over several frames.
//
// An engine service (made on first `engine.service<SceneManager>()`). The build list, <content>/build.json,
// is read on first use; scene index 0 is the main menu, 1..n the numbered scenes, and some scenes have only a
// name. docs/scenes.md describes the file format.
//
//     SceneManager& scenes = engine.service<SceneManager>();
//     scenes.load("MainMenu");                              // at once (at the end of the frame inside one)
//     auto pending = scenes.loadAsync(scenes.activeIndex() + 1);
//     // ... every frame: bar->fillAmount = pending->progress();
//
// A load never leaves a half-made scene behind: bad data (an unknown type or field, a value of the wrong
// kind, a dangling reference, bad JSON, a missing prefab, nesting or prefab expansion beyond the limits in
// SceneBuilder.h) is logged as one warning line per problem, naming the file, the object path and the field,
// and the running scene keeps running. A key written twice in one JSON object loads with the last value and
// a warning; `checkAll` counts it as a problem. The last load asked for
// wins: an earlier pending load is marked superseded and stops. A request refused at once (an unknown scene)
// changes nothing else.
//
// Pending loads are worked on at the end of each frame (frame step 7) in slices, on unscaled time: the
// engine needs no thread for them. The loaded scene replaces the running one there; objects kept across
// scenes survive.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ContentReader.h"
#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/scene/BuildList.h"

class Engine;
class Scene;
class SceneObject;
class SceneBuilder;

class SceneManager : public EngineService {
public:
    /** Reads <contentDir>/build.json lazily, on first use. */
    explicit SceneManager(Engine& engine);
    int order() const override { return ServiceOrder::scenes; }
    ~SceneManager() override;

    // ---- The build list ----
    /** Reads a build list (a path inside the content folder, or an absolute path) in place of the current
     * one. */
    bool loadBuildList(const std::string& path, std::string* error = nullptr);
    /** Entries with an index. */
    int sceneCount() const;
    /** -1 when no indexed scene has that name. */
    int indexOf(std::string_view name) const;
    /** "" when there is no such index. */
    std::string nameOf(int index) const;
    /** The file of a scene given by name or by index written as digits ("3"), relative to the content folder.
     */
    std::string fileOf(std::string_view nameOrIndex) const;
    const BuildList& buildList() const;

    // ---- Loading ----
    // At once: outside a frame the scene is replaced before returning; inside a frame at the end of it.
    // Returns false (and logs the error; the running scene stays) on an unknown scene or bad data.
    bool load(int index, std::string* error = nullptr);
    bool load(std::string_view name, std::string* error = nullptr);
    /** Never null: a request for an unknown scene comes back failed. */
    std::shared_ptr<AsyncLoad> loadAsync(int index);
    std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);
    /** The load under way, or null. */
    std::shared_ptr<AsyncLoad> pendingLoad() const;
    /** Build index of the running scene (-1 for one made in code or reached by name only). */
    int activeIndex() const;
    std::string activeName() const;

    /** Least unscaled time a pending load takes, over which its progress rises smoothly (0.5 s). */
    float minimumLoadSeconds() const { return minimumLoadSeconds_; }
    void setMinimumLoadSeconds(float seconds) { minimumLoadSeconds_ = seconds > 0.0f ? seconds : 0.0f; }
    /** Objects a pending load makes per frame (200 unless set). */
    void setObjectsPerFrame(int count) { objectsPerFrame_ = count > 0 ? count : 1; }

    // ---- Scene files and prefabs ----
    /** A detached scene built from JSON text (nothing runs yet), or nullptr with every problem in `error`. */
    std::unique_ptr<Scene> buildSceneFromText(const std::string& jsonText, const std::string& fileName,
                                              const std::string& sceneName, int buildIndex,
                                              std::string* error);
    /** Builds the scene file (inside the content folder, or absolute) and replaces the running scene with it.
     */
    bool loadSceneFile(const std::string& path, const std::string& sceneName, int buildIndex,
                       std::string* error);
    /** The root of a prefab loaded once into engine.templates() (never live; copy it with instantiate). */
    SceneObject* loadTemplate(const std::string& prefabPath, std::string* error);
    /** Validates every scene in the build list and every prefab they use; one line per problem. */
    bool checkAll(std::vector<std::string>& problems);

    // ---- Used by SceneBuilder ----
    const ContentReader& content() const { return content_; }
    /** loadTemplate for builders: problems are added to `problems`. */
    SceneObject* templateFor(const std::string& prefabPath, std::vector<std::string>& problems);

    void endOfFrame() override;
    /**
     * A scene has started, the one before it gone: the heap's free pages go back to the system (with glibc,
     * whose allocator keeps what is freed in the middle of its heap for good).
     */
    void sceneStarted(Scene& scene) override;

private:
    struct Pending;

    void ensureBuildList() const;
    const BuildEntry* entryFor(std::string_view name) const;
    bool readBuildList(const std::string& path, std::vector<std::string>& problems);

    std::unique_ptr<Scene> buildFile(const std::string& path, const std::string& sceneName, int buildIndex,
                                     std::vector<std::string>& problems);
    std::unique_ptr<Scene> buildText(const std::string& text, const std::string& fileName,
                                     const std::string& sceneName, int buildIndex,
                                     std::vector<std::string>& problems);
    bool loadEntry(const BuildEntry* entry, const std::string& asked, std::string* error);
    std::shared_ptr<AsyncLoad> startAsync(const BuildEntry* entry, int index, const std::string& asked);
    bool readFile(const std::string& path, std::string& text, std::string& fileName,
                  std::string& error) const;
    void supersedePending();
    void failPending(const std::vector<std::string>& problems);
    void refuse(const std::vector<std::string>& problems, std::string* error);

    const ContentReader& content_;
    mutable BuildList list_;
    mutable bool listRead_ = false;
    std::string listPath_ = "build.json";
    std::map<std::string, Ref<SceneObject>> templates_;
    std::unique_ptr<Pending> pending_;
    float minimumLoadSeconds_ = 0.5f;
    int objectsPerFrame_ = 200;
    bool checking_ = false; // inside checkAll: keys written twice are problems, not warnings
};
