#include "game/GameEngine.h"

#include "game/register.h"
#include "platform/store/StoredSettings.h"
#include "progress/Progress.h"

namespace {

EngineOptions engineOptions(const GameEngineOptions& o) {
    EngineOptions e;
    e.storePath = o.storePath;
    e.seed = o.seed;
    e.consoleLog = o.consoleLog;
    e.consoleLevel = o.consoleLevel;
    e.contentDir = o.contentDir;
    e.registerTypes = registerAllTypes;
    return e;
}

} // namespace

GameEngine::GameEngine(const GameEngineOptions& options) : Engine(engineOptions(options)) {
    if (options.moreTypes) options.moreTypes(registry);
    // Coins, and the ownership keys that a purchase or the unlock-all action writes in the same frame as
    // "Money" or "Unlockall", are synced to the disk with the commit that carries them.
    store().addDurableKey(ProgressKeys::money);
    store().addDurableKey(ProgressKeys::unlockAll);
    // The ad services are made on first use; an engine that asks for the timed mode has them at once.
    if (options.adMode != AdServices::Mode::Scripted) service<AdServices>().setMode(options.adMode);
}

std::unique_ptr<Engine> makeGameEngine(const GameEngineOptions& options) {
    return std::make_unique<GameEngine>(options);
}
