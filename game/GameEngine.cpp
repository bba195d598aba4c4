#include "game/GameEngine.h"

#include "game/register.h"
#include "platform/content/ContentFolder.h"
#include "platform/store/SqliteSettings.h"
#include "progress/Progress.h"

namespace {

EngineOptions engineOptions(const GameEngineOptions& o) {
    EngineOptions e;
    e.seed = o.seed;
    e.consoleLog = o.consoleLog;
    e.consoleLevel = o.consoleLevel;
    e.registerTypes = registerAllTypes;
    return e;
}

/** The store file the options name (in memory when it cannot be opened at all) and the content folder. */
EngineStorage engineStorage(const GameEngineOptions& o) {
    EngineStorage s;
    s.store = SqliteSettings::open(o.storePath, &s.storeMessage);
    if (!s.store) {
        s.store = SqliteSettings::open(":memory:");
        s.storeInMemoryOnly = true;
    }
    s.content = std::make_unique<ContentFolder>(o.contentDir);
    return s;
}

} // namespace

GameEngine::GameEngine(const GameEngineOptions& options)
    : Engine(engineOptions(options), engineStorage(options)), contentDir_(options.contentDir) {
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
