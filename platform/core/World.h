// World: the scene objects of one run and their lifecycle.
//
// The world owns the registry of behaviour types, the log, the random generator, the slots of process-wide
// game state, the running scene, the scene of objects kept across scene changes and the template store. It
// brings behaviours to life and ends them in the order Behaviour.h describes, keeps the per-hook lists that
// the frame loop walks, and defers destroys asked for during a frame to the frame's end. It runs no frame
// itself: the runtime's Engine derives from World and adds the frame loop, the clock and the services.
//
//     SceneObject& o = engine.createObject("Player");   // engine is an Engine, which is a World
//     o.add<MyBehaviour>();                              // brought to life at once (onCreate, onEnable)
//     engine.destroy(o);                                 // at once outside a frame, else at the frame's end
//
// Every call into a behaviour (hooks, events, operations) goes through guard(): an exception thrown by the
// behaviour is logged with its type, the object's path and the message, that behaviour is disabled, and
// the caller goes on.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Slots.h"

class World {
public:
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Registry registry;
    Log log;
    Random random;
    /** Process-wide game state (gameplay flags, `instance` slots); fresh with every world. */
    Slots slots;

    // ---- Scenes ----
    Scene& activeScene() { return *active_; }
    Scene& keptScene() { return *kept_; }
    Scene& templates() { return *templates_; }
    /** A new scene, not yet running; build it, then hand it to replaceScene(). */
    std::unique_ptr<Scene> makeScene(std::string name, int buildIndex);
    /**
     * Ends the running scene (onDisable, onDestroy, every reference to it reads absent), installs `scene`
     * and brings its objects to life. Asked for during a frame, it happens at the end of that frame (the
     * last request wins).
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

    // ---- Guarded calls ----
    /**
     * Calls `call` (a hook, an event or an operation of `b`); when it throws, logs "TYPE.WHAT threw
     * EXCEPTION at PATH: MESSAGE", disables `b` and returns false.
     */
    template <class F> bool guard(Behaviour& b, std::string_view what, F&& call);

    // ---- Used by the core and the frame loop ----
    void activationChanged(const std::vector<SceneObject*>& changed);
    void enabledChanged(Behaviour& b);
    const TypeInfo& typeInfoFor(const std::type_info& type, std::unique_ptr<Behaviour> (*make)(),
                                bool hasFrame, bool hasPhysicsStep);
    /** Brings every object of `root`'s subtree that is active to life (onCreate, onEnable). */
    void awaken(SceneObject& root);
    /** True between beginFrame() and endFrame(): destroys and scene changes wait for the frame's end. */
    bool inFrame() const { return inFrame_; }
    /** Behaviours that take part in frames or physics steps now (canRun), in the order they came to life. */
    const std::vector<Behaviour*>& frameList() const { return frameList_; }
    const std::vector<Behaviour*>& physicsList() const { return physicsList_; }
    static bool canRun(const Behaviour* b);

protected:
    World();
    /** Makes the three scenes; the derived class calls it once its own members exist. */
    void makeScenes();

    /** onStart of every behaviour that has not started (made or enabled since the last pass). */
    void runStarts();
    void processDestroys();
    /** Marks the world as inside a frame for as long as it lives, however the frame is left. */
    class FrameScope {
    public:
        explicit FrameScope(World& world) : world_(world) { world_.inFrame_ = true; }
        ~FrameScope() { world_.inFrame_ = false; }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        World& world_;
    };
    /** Ends the frame: a scene change asked for during it happens now. */
    void endFrame();
    /** Ends every scene (onDestroy for all); a world that has shut down runs no more. */
    void shutdownWorld();
    bool isShutDown() const { return shutDown_; }

    // What the runtime adds to the lifecycle: its routines, delayed calls, services and the store.
    /** A behaviour stopped taking part (disabled, or its object deactivated): its routines end. */
    virtual void behaviourStopped(Behaviour&) {}
    /** A behaviour ended (destroyed, or its scene ended): its routines and delayed calls go. */
    virtual void behaviourEnded(Behaviour&) {}
    /** The running scene is about to end (its objects still exist). */
    virtual void sceneEnding(Scene&) {}
    /** A new running scene is installed and its objects are alive. */
    virtual void sceneStarted(Scene&) {}
    /** Before and after a scene change. */
    virtual void sceneChanging() {}

private:
    void bringToLife(Behaviour& b);
    void enableLive(Behaviour& b);
    void disableLive(Behaviour& b);
    /** Creates or re-enables the behaviours of an object that has become active in the hierarchy. */
    void wakeObject(SceneObject& o);
    /** onDestroy (when created), then drops its routines, delayed calls and list entries. */
    void endBehaviour(Behaviour& b);
    void endScene(Scene& scene);
    void unlist(Behaviour& b);
    void compactLists();
    void finishObjects(std::vector<SceneObject*>& doomed); // onDisable/onDestroy of each, deepest first
    SceneObject& cloneInto(const SceneObject& src, Scene& target, SceneObject* parent,
                           std::map<const Trackable*, Trackable*>& map,
                           std::vector<std::pair<Behaviour*, Behaviour*>>& pairs);
    SceneObject& copyOf(const SceneObject& original, SceneObject* parent,
                        const std::function<void(SceneObject&)>& place);
    void installScene(std::unique_ptr<Scene> scene);
    void behaviourFailed(Behaviour& b, std::string_view what, std::exception_ptr error);
    template <class T> static void collect(const Scene& s, std::vector<T*>& out, bool includeInactive);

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
};

template <class F> bool World::guard(Behaviour& b, std::string_view what, F&& call) {
    try {
        call();
        return true;
    } catch (...) {
        behaviourFailed(b, what, std::current_exception());
        return false;
    }
}

template <class T> void World::collect(const Scene& s, std::vector<T*>& out, bool includeInactive) {
    for (SceneObject* r : s.roots())
        r->getAllInChildren<T>(out, includeInactive);
}

template <class T> T* World::findFirst(bool includeInactive) const {
    for (const Scene* s : {active_.get(), kept_.get()})
        for (SceneObject* r : s->roots())
            if (T* t = r->getInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> void World::findAll(std::vector<T*>& out, bool includeInactive) const {
    collect<T>(*active_, out, includeInactive);
    collect<T>(*kept_, out, includeInactive);
}
