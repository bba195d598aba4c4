// Engine: the game loop and everything a frame touches.
//
// One Engine per run (tests make as many as they like): it owns the registry of behaviour types, the clock,
// the log, the random generator, the stored settings, the running scene, the scene of objects kept across
// scene changes, the template store, and the services (physics, widgets, audio, ...) made on first request.
//
//     Engine engine;                                 // in-memory store, fixed seed unless told otherwise
//     SceneObject& o = engine.createObject("Player");
//     o.add<MyBehaviour>();
//     for (int i = 0; i < 60; ++i) engine.runFrame(1.0f / 60.0f);
//
// A frame (runFrame) goes: starts, physics steps, input, frame calls, delayed calls and routines,
// animators, deferred destroys and scene changes, drawing. docs/frame.md has the details.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Slots.h"
#include "platform/runtime/EngineService.h"
#include "platform/time/Clock.h"

class StoredSettings;
class ContentReader;

struct EngineOptions {
    /** Path of the stored settings; ":memory:" keeps them in memory only. */
    std::string storePath = ":memory:";
    /** Seed of the random generator; none: seeded from the clock. */
    std::optional<std::uint32_t> seed = 1u;
    /** Write log lines to the console as well as to the capture. */
    bool consoleLog = false;
    /** Folder of scenes, prefabs and other content. */
    std::string contentDir;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Registry registry;
    Clock clock;
    Log log;
    Random random;
    /** Process-wide game state (gameplay flags, `instance` slots); fresh with every engine. */
    Slots slots;

    StoredSettings& store() { return *store_; }
    const EngineOptions& options() const { return options_; }
    const std::string& contentDir() const { return options_.contentDir; }
    /** The one reader of the content (scenes, prefabs, settings, sprites, sounds, meshes, fonts). */
    const ContentReader& content() const { return *content_; }

    // ---- Scenes ----
    Scene& activeScene() { return *active_; }
    Scene& keptScene() { return *kept_; }
    Scene& templates() { return *templates_; }
    /** A new scene, not yet running; build it, then hand it to replaceScene(). */
    std::unique_ptr<Scene> makeScene(std::string name, int buildIndex);
    /**
     * Ends the running scene (onDisable, onDestroy, every reference to it reads absent), installs `scene`
     * and brings its objects to life. Asked for during a frame, it happens at the end of that frame (the
     * last request wins). The stored settings are committed on both sides of the change.
     */
    void replaceScene(std::unique_ptr<Scene> scene);
    bool sceneChangePending() const { return static_cast<bool>(pendingScene_); }

    // ---- Objects ----
    /** A new object in the running scene (or in `parent`'s scene), active, brought to life at once. */
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /**
     * Destroys at the end of the frame (outside a frame at once, or, when asked from an onCreate, as soon as
     * the objects being brought to life have all been created); it gets no more calls from now.
     */
    void destroy(SceneObject& object);
    void destroy(Behaviour& behaviour);
    /**
     * A copy of `original` (a live object or a template) with its subtree and behaviours; references inside
     * the copied subtree point into the copy, others stay. Under `parent` with the original's local
     * placement, or a root of the running scene at the original's world placement.
     */
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, const glm::vec3& position,
                             const glm::quat& rotation, SceneObject* parent = nullptr);
    /** Moves the root of `object` into the kept scene, so that it survives scene changes. */
    void keepAcrossScenes(SceneObject& object);

    /** The first active object named `name` (running scene, then kept scene), or nullptr. */
    SceneObject* findActiveByName(std::string_view name) const;
    /** An object by path from a scene root ("/Canvas/Pause"; running scene, then kept) or by active name. */
    SceneObject* findObject(std::string_view pathOrName) const;
    /** The first behaviour of kind T in the running and kept scenes. */
    template <class T> T* findFirst(bool includeInactive = false) const;
    template <class T> void findAll(std::vector<T*>& out, bool includeInactive = false) const;

    // ---- The frame ----
    void runFrame(float unscaledSeconds);
    bool inFrame() const { return inFrame_; }
    /** Ends every scene (onDestroy for all) and commits the store; also done by the destructor. */
    void shutdown();

    // ---- Services ----
    template <class S> S& service();
    template <class S> S* findService() const;

    // ---- Used by the core ----
    void activationChanged(const std::vector<SceneObject*>& changed);
    void enabledChanged(Behaviour& b);
    const TypeInfo& typeInfoFor(const std::type_info& type, std::unique_ptr<Behaviour> (*make)(),
                                bool hasFrame, bool hasPhysicsStep);
    /** Brings every object of `root`'s subtree that is active to life (onCreate, onEnable). */
    void awaken(SceneObject& root);
    std::size_t liveBehaviourCount() const { return frameList_.size(); }

private:
    void bringToLife(Behaviour& b);
    void enableLive(Behaviour& b);
    void disableLive(Behaviour& b);
    /** Creates or re-enables the behaviours of an object that has become active in the hierarchy. */
    void wakeObject(SceneObject& o);
    /** onDestroy (when created), then drops its routines, delayed calls and list entries. */
    void endBehaviour(Behaviour& b);
    void runStarts();
    void processDestroys();
    void endScene(Scene& scene);
    void unlist(Behaviour& b);
    void compactLists();
    void finishObjects(std::vector<SceneObject*>& doomed); // onDisable/onDestroy of each, deepest first
    SceneObject& cloneInto(const SceneObject& src, Scene& target, SceneObject* parent,
                           std::map<const Trackable*, Trackable*>& map,
                           std::vector<std::pair<Behaviour*, Behaviour*>>& pairs);
    SceneObject& copyOf(const SceneObject& original, SceneObject* parent,
                        const std::function<void(SceneObject&)>& place);
    static bool canRun(const Behaviour* b);
    void installScene(std::unique_ptr<Scene> scene);
    void commitStore();
    template <class T> static void collect(const Scene& s, std::vector<T*>& out, bool includeInactive);

    EngineOptions options_;
    std::unique_ptr<StoredSettings> store_;
    std::unique_ptr<ContentReader> content_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::unique_ptr<Scene> templates_;
    std::unique_ptr<Scene> pendingScene_;

    std::vector<Behaviour*> starting_;
    std::vector<Behaviour*> frameList_;
    std::vector<Behaviour*> physicsList_;
    std::vector<Behaviour*> allLive_;
    bool listsDirty_ = false;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Behaviour>> destroyBehaviours_;
    bool inFrame_ = false;
    int awakening_ = 0; // nesting depth of awaken(); destroys outside a frame wait for it to end
    bool shutDown_ = false;
    std::string storeError_;

    std::vector<std::unique_ptr<EngineService>> services_;
    std::map<std::type_index, EngineService*> serviceByType_;
};

template <class S> S& Engine::service() {
    auto it = serviceByType_.find(typeid(S));
    if (it != serviceByType_.end()) return static_cast<S&>(*it->second);
    auto made = std::make_unique<S>(*this);
    S& ref = *made;
    serviceByType_[typeid(S)] = made.get();
    services_.push_back(std::move(made));
    return ref;
}

template <class S> S* Engine::findService() const {
    auto it = serviceByType_.find(typeid(S));
    return it == serviceByType_.end() ? nullptr : static_cast<S*>(it->second);
}

template <class T> void Engine::collect(const Scene& s, std::vector<T*>& out, bool includeInactive) {
    for (SceneObject* r : s.roots())
        r->getAllInChildren<T>(out, includeInactive);
}

template <class T> T* Engine::findFirst(bool includeInactive) const {
    for (const Scene* s : {active_.get(), kept_.get()})
        for (SceneObject* r : s->roots())
            if (T* t = r->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> void Engine::findAll(std::vector<T*>& out, bool includeInactive) const {
    collect<T>(*active_, out, includeInactive);
    collect<T>(*kept_, out, includeInactive);
}
