// GameEngine: the one assembly of the game's engine, used by every entry point.
//
// The shoreline command (play, run, playtest, check), the browser app, the test fixture and the benchmarks
// all get their engine here, so that each runs with the same types, store policy and services:
//   - the stored settings in their SQLite file (SqliteSettings), or in memory when that file cannot be
//     opened (the engine says so once), and the content folder's reader (ContentFolder), handed to the
//     engine, which knows them only as StoredSettings and ContentReader;
//   - every engine type and every game behaviour registered (plus the entry point's own, when it names any);
//   - the stored settings' durable keys: a commit that carries "Money" or "Unlockall" (a purchase, a
//     reward, the unlock-all action) is synced to the disk with that commit;
//   - the ad services in the mode the entry point asks for (scripted unless told otherwise).
//
//     GameEngineOptions options;
//     options.storePath = ":memory:";
//     options.contentDir = "content";
//     std::unique_ptr<Engine> engine = makeGameEngine(options);
//     engine->service<SceneManager>().load(0);
//
// Engine's own constructor is protected: an engine exists only as a GameEngine (or a class built on it,
// such as the tests' TestEngine).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"

struct GameEngineOptions {
    /** Path of the stored settings; ":memory:" keeps them in memory only. */
    std::string storePath = ":memory:";
    /** Seed of the random generator; none: seeded from the clock. */
    std::optional<std::uint32_t> seed = 1u;
    /** Write log lines to the console as well as to the capture. */
    bool consoleLog = false;
    /** The least level of a line that reaches the console (the player's game shows warnings and errors). */
    LogLine::Level consoleLevel = LogLine::Level::Info;
    /** Folder of scenes, prefabs and other content. */
    std::string contentDir;
    /** How the local ad services decide when an ad is ready and how long it shows (AdServices.h). */
    AdServices::Mode adMode = AdServices::Mode::Scripted;
    /** Types of the entry point itself, registered after the game's (the command's demo behaviours). */
    void (*moreTypes)(Registry&) = nullptr;
};

class GameEngine : public Engine {
public:
    explicit GameEngine(const GameEngineOptions& options = {});

    /** The folder the content is read from, as the options named it. */
    const std::string& contentDir() const { return contentDir_; }

private:
    std::string contentDir_;
};

/** The game's engine, as every entry point makes it. */
std::unique_ptr<Engine> makeGameEngine(const GameEngineOptions& options);
