// Engine: the frame loop and the services a frame touches, on top of the world of scene objects.
//
// One Engine per run (tests make as many as they like). It is a World (objects, their lifecycle, the
// registry, the log, the random generator, the slots of process-wide state) and adds the clock, the stored
// settings, the content reader and the services (physics, widgets, audio, ...) made on first request.
// Its constructor is protected: the game's one assembly (game/GameEngine.h) makes every engine, so that
// each entry point runs with the same types, store policy and services. The assembly also makes the stored
// settings and the content reader of the run (EngineStorage) and hands them over: the engine knows them only
// through their interfaces (StoredSettings.h, ContentReader.h), so that core depends on no module above it.
//
//     std::unique_ptr<Engine> engine = makeGameEngine(options);   // game/GameEngine.h
//     SceneObject& o = engine->createObject("Player");
//     o.add<MyBehaviour>();
//     for (int i = 0; i < 60; ++i) engine->runFrame(1.0f / 60.0f);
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

#include "platform/core/Clock.h"
#include "platform/core/EngineService.h"
#include "platform/core/World.h"

class StoredSettings; // platform/core/StoredSettings.h
class ContentReader;  // platform/core/ContentReader.h

struct EngineOptions {
    /** Seed of the random generator; none: seeded from the clock. */
    std::optional<std::uint32_t> seed = 1u;
    /** Write log lines to the console as well as to the capture. */
    bool consoleLog = false;
    /** The least level of the lines that go to the console (the player's game: warnings only). */
    LogLine::Level consoleLevel = LogLine::Level::Info;
    /** Registers the behaviour types the run knows (the engine's modules and the game's folders). */
    void (*registerTypes)(Registry&) = nullptr;
};

/** The stored settings and the content reader of a run, made by the assembly and owned by the engine. */
struct EngineStorage {
    /** Never null: when the store named for the run cannot be opened, one that lives in memory. */
    std::unique_ptr<StoredSettings> store;
    /** Never null. */
    std::unique_ptr<ContentReader> content;
    /** True when `store` stands in, in memory, for a store file that could not be opened at all. */
    bool storeInMemoryOnly = false;
    /**
     * What opening the store had to report (a damaged file moved aside, a file that cannot be written), or
     * why it could not be opened at all: the engine says it once, as a warning.
     */
    std::string storeMessage;
};

class Engine : public World {
public:
    ~Engine() override;

    Clock clock;

    StoredSettings& store() { return *store_; }
    /**
     * False while the player's progress is not being saved: the store file named for the run could not be
     * opened (progress lives in memory for this run) or cannot be written at the moment.
     */
    bool savesProgress() const;
    const EngineOptions& options() const { return options_; }
    /** The one reader of the content (scenes, prefabs, settings, sprites, sounds, meshes, fonts). */
    const ContentReader& content() const { return *content_; }

    // ---- The frame ----
    void runFrame(float unscaledSeconds);
    /** Ends every scene (onDestroy for all) and commits the store; also done by the destructor. */
    void shutdown();

    // ---- Services ----
    /** The service S, made on first request; it takes part in the frame at its FramePhase slot. */
    template <class S> S& service();
    template <class S> S* findService() const;

protected:
    Engine(EngineOptions options, EngineStorage storage);

    void behaviourStopped(Behaviour& b) override;
    void behaviourEnded(Behaviour& b) override;
    void sceneEnding(Scene& scene) override;
    void sceneStarted(Scene& scene) override;
    /** Scene changes commit with a full sync (platform/core/StoredSettings.h). */
    void sceneChanging() override;

private:
    void commitStore();
    void addService(std::unique_ptr<EngineService> service, std::type_index type);
    /** Calls `call` on each service in frame-phase order, once each. A service made during a call (on its
     * first request) takes its place in the order and is called only if that place is still ahead. */
    template <class F> void eachService(F&& call);

    EngineOptions options_;
    std::unique_ptr<StoredSettings> store_;
    std::unique_ptr<ContentReader> content_;
    std::string storeError_;
    bool storeInMemoryOnly_ = false; // the store file could not be opened at all

    /** In frame-phase order (EngineService::order), then in the order they were made. */
    std::vector<std::unique_ptr<EngineService>> services_;
    std::map<std::type_index, EngineService*> serviceByType_;
};

template <class S> S& Engine::service() {
    auto it = serviceByType_.find(typeid(S));
    if (it != serviceByType_.end()) return static_cast<S&>(*it->second);
    auto made = std::make_unique<S>(*this);
    S& ref = *made;
    addService(std::move(made), typeid(S));
    return ref;
}

template <class F> void Engine::eachService(F&& call) {
    for (std::size_t i = 0; i < services_.size(); ++i) {
        EngineService* const called = services_[i].get();
        call(*called);
        // Services only ever join the list: one made in front of this one moved it along.
        while (services_[i].get() != called)
            ++i;
    }
}

template <class S> S* Engine::findService() const {
    auto it = serviceByType_.find(typeid(S));
    return it == serviceByType_.end() ? nullptr : static_cast<S*>(it->second);
}
