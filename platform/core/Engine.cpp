/*
 * Drives one run of the game, frame by frame, in a fixed sequence of phases. Behaviours are called
 * from the world's lists under a guard, while services sit in one sorted list that each service
 * phase walks from lowest order to highest. Stored settings are committed at the end of a frame,
 * on a scene change and at shutdown, and a failed commit becomes a log warning. Once the engine is
 * shut down, running a frame does nothing.
 */
#include "platform/core/Engine.h"

#include "platform/core/ContentReader.h"
#include "platform/core/StoredSettings.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

Engine::Engine(EngineOptions options, EngineStorage storage)
    : options_(std::move(options)), store_(std::move(storage.store)), content_(std::move(storage.content)),
      storeInMemoryOnly_(storage.storeInMemoryOnly) {
    if (!store_ || !content_)
        throw std::invalid_argument("an engine needs its stored settings and its content");
    // The console settings come first because the store warnings below already pass through them.
    log.setConsole(options_.consoleLog);
    log.setConsoleLevel(options_.consoleLevel);
    if (options_.registerTypes) options_.registerTypes(registry);
    clock.setLog(&log);
    if (options_.seed) random.setSeed(*options_.seed);
    if (storeInMemoryOnly_)
        log.warning(storage.storeMessage + "; progress is kept in memory only for this run");
    else if (!storage.storeMessage.empty())
        log.warning(storage.storeMessage);
    // Remembering this text keeps the first failed commit from warning again about the same
    // problem.
    storeError_ = store_->lastError(); // a store that cannot be written has said so just now
    makeScenes();
}

Engine::~Engine() {
    // Run here, while the services and the store still exist and virtual hooks still reach
    // Engine's overrides; in World's destructor neither would hold.
    shutdown();
    // Services may hold references into scenes; drop them before the scenes go.
    serviceByType_.clear();
    // Popping from the back destroys services from highest order to lowest, so one of order 100
    // goes before one of order 30.
    while (!services_.empty())
        services_.pop_back();
}

void Engine::addService(std::unique_ptr<EngineService> service, std::type_index type) {
    serviceByType_[type] = service.get();
    const int order = service->order();
    // upper_bound lands after equal orders, so ties keep creation order: adding 30 to 10, 30, 50
    // gives index 2, just before 50.
    auto at = std::upper_bound(services_.begin(), services_.end(), order,
                               [](int o, const std::unique_ptr<EngineService>& s) { return o < s->order(); });
    services_.insert(at, std::move(service));
}

// ---- What the runtime adds to the lifecycle ----

void Engine::behaviourStopped(Behaviour& b) {
    clock.stopRoutines(b);
}

void Engine::behaviourEnded(Behaviour& b) {
    // An ended behaviour loses its delayed calls too, whereas a stopped one loses only its
    // routines.
    clock.stopRoutines(b);
    clock.cancelCalls(b, {});
}

void Engine::sceneEnding(Scene& scene) {
    eachService([&scene](EngineService& s) { s.sceneEnding(scene); });
}

void Engine::sceneChanging() {
    store_->syncNextCommit();
    commitStore();
}

void Engine::sceneStarted(Scene& scene) {
    eachService([&scene](EngineService& s) { s.sceneStarted(scene); });
}

// ---- The frame ----

bool Engine::savesProgress() const {
    return !storeInMemoryOnly_ && store_->canSave();
}

void Engine::commitStore() {
    if (store_->commit()) {
        // Forgetting the error after a success lets the same problem warn again if it returns.
        storeError_.clear();
        return;
    }
    // Writes stay queued for the next commit; say so once per distinct problem.
    if (store_->lastError() != storeError_) {
        storeError_ = store_->lastError();
        log.warning("stored settings not saved yet: " + storeError_);
    }
}

void Engine::runFrame(float unscaledSeconds) {
    if (isShutDown()) return;
    {
        FrameScope scope(*this);
        const int steps = clock.beginFrame(unscaledSeconds);

        // 1. Starts.
        runStarts();

        // 2. Physics steps.
        for (int s = 0; s < steps; ++s) {
            clock.beginPhysicsStep();
            const std::vector<Behaviour*>& physics = physicsList();
            const std::size_t n = physics.size();
            for (std::size_t i = 0; i < n; ++i) {
                Behaviour* b = physics[i];
                if (canRun(b)) guard(*b, "onPhysicsStep", [b] { b->onPhysicsStep(); });
            }
            const float seconds = clock.physicsStep();
            eachService([seconds](EngineService& s) { s.physicsStep(seconds); });
            clock.endPhysicsStep();
        }

        // 3. Input.
        eachService([](EngineService& s) { s.input(); });

        // 4. Frame calls.
        const std::vector<Behaviour*>& frame = frameList();
        // With the count fixed up front, entries appended during the loop wait for a later pass,
        // and indexing survives the vector reallocating.
        const std::size_t n = frame.size();
        for (std::size_t i = 0; i < n; ++i) {
            Behaviour* b = frame[i];
            if (canRun(b)) guard(*b, "onFrame", [b] { b->onFrame(); });
        }

        // 5. Delayed calls and routines.
        clock.runDue();

        // 6. Animators.
        eachService([](EngineService& s) { s.animate(); });

        // 7. Destroys, then scene changes.
        processDestroys();
        eachService([](EngineService& s) { s.endOfFrame(); });
        endFrame();
        clock.dropDead();
        commitStore();
    }

    // 8. Drawing.
    eachService([](EngineService& s) { s.draw(); });
}

void Engine::shutdown() {
    if (isShutDown()) return;
    shutdownWorld();
    clock.dropDead();
    if (store_) {
        // The world has ended by now, so settings written during its teardown are part of this
        // last, synced commit.
        store_->syncNextCommit();
        commitStore();
    }
}
