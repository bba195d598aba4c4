/*
 * Turns a command line into one run of the game or of one of its tools and gives back the exit
 * code. runShoreline has the arguments sorted into one options value, answers help and version
 * first, then hands that value to the function of the command word or, for play, to the window
 * module. Commands that run the game build their engines through makeEngine, where the options
 * become engine settings. Results go to `out` and complaints to `err`; a wrong command line gives
 * exitUsage.
 */
#include "apps/Cli.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>

#include "apps/DemoTypes.h"
#include "apps/ExecutableFolder.h"
#include "apps/PlayOptions.h"
#include "flow/DeveloperControls.h"
#include "game/AssetCheck.h"
#include "game/GameCommands.h"
#include "game/GameEngine.h"
#include "game/LayoutCheck.h"
#include "game/LevelCheck.h"
#include "game/Playtest.h"
#include "game/RunReplay.h"
#include "game/SaveTransfer.h"
#include "game/TransformCheck.h"
#include "game/register.h"
#include "platform/adservices/AdServices.h"
#include "platform/core/Engine.h"
#include "platform/replay/RunRecorder.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SqliteSettings.h"
#include "platform/store/StoreCommand.h"
#include "progress/GhostStore.h"
#include "progress/Progress.h"

// Separate from the 1 that a command returns when its work was tried and failed, so a calling
// script can tell a mistyped command line from a failed check.
static constexpr int exitUsage = 2;

// Follows the specific complaint on `err`, so the reader sees first what was wrong and then which
// forms are accepted.
static constexpr std::string_view shortUsage =
    "usage: shoreline [OPTIONS] play [SCENE] | run SCRIPT... | check | playtest [LEVEL...] | "
    "replay FILE | store list|get KEY|set KEY VALUE|export FILE|import FILE  (shoreline --help)\n";

// Written by hand and not derived from the parser: an option or command that is added, renamed or
// given another default has to be changed here too.
static constexpr std::string_view usageText =
    R"(usage: shoreline [OPTIONS] COMMAND [ARGS]

commands:
  play [SCENE]           the game in a window, from scene 0 or the SCENE given (an index or a name)
  run SCRIPT...          run scenario scripts headless, one fresh engine per script (docs/scenarios.md);
                         stops at the first failed expectation with "file:line: expected ... got ..."
  check                  validate every scene of the build list and the prefabs they use, lay out every
                         screen a player can reach at six screen sizes (docs/screens.md), and drive every
                         level with the playtest's autopilot: its clear must earn three stars
  playtest [LEVEL...]    play levels (scene indices or names; all numbered levels when none) with an
                         autopilot, one line per level; exit code 1 when any is not cleared
  replay FILE            play a recorded run again headless (run --record, playtest --record); prints its
                         end state and the hash of its trace; exit code 1 when they differ from the recording
  store list             print every stored key and its value
  store get KEY          print the value under KEY (0 when never written)
  store set KEY VALUE    write a signed 32-bit VALUE under KEY
  store export FILE      write the save (every stored setting, the best times, the ghosts) into one file
  store import FILE      replace the save with the one in FILE; a file that does not validate changes nothing

options:
  --store PATH           stored settings file (":memory:" for none). run: ":memory:" unless given;
                         store: $SHORELINE_STORE, else the user's data folder
  --seed N               seed of the random numbers for run (default 1)
  --content DIR          content folder (default: the content folder of this source tree)
  --verbose, -v          run: echo every script line and log line; playtest: where the vehicle is
  --capture DIR          playtest: a PNG of each level's start and clear into DIR, drawn offscreen
  --record PATH          run: record the script's run (from its first load) as its inputs into the file
                         PATH (one script only); playtest: each level's run into the folder PATH
  --window               run: play the scripts in a window (also under SDL_VIDEODRIVER=offscreen)
  --size WxH             play, run --window: window size in pixels (default 1280x720)
  --fullscreen           play: fill the screen
  --quality low|high     play: low turns shadows off and draws the 3D view at a lower resolution; kept as
                         a stored setting
  --fps 30|60            play: frames per second at most (default 60); kept as a stored setting
  --frames N             play: stop after N frames (default: run until the window is closed)
  --script FILE          play: run the scenario script FILE on the game in its window, then stop
  --dev                  play: the developer's test keys answer (C clears a level, R and T freeze and
                         unfreeze the game); scenario runs always have them
  --version              the game's version
  --help, -h             this text
)";

// One parsed command line, shared by all commands. An option is accepted whichever command it
// stands with, and a command that has no use for it does not read it: check runs on ":memory:"
// whatever --store says. `store` is optional because its default depends on the command: run takes
// ":memory:", while play and store take the default path.
struct CliOptions {
    std::optional<std::string> store;
    std::uint32_t seed = 1;
    std::string contentDir;
    std::string captureDir;
    std::string script;
    std::string recordPath;
    bool verbose = false;
    bool help = false;
    bool version = false;
    bool window = false;
    bool dev = false;
    PlayOptions play;
    std::vector<std::string> words; // the command and its arguments
};

/** Reads the options wherever they stand; false (with a message on `err`) for a malformed command line. */
static bool parseOptions(const std::vector<std::string>& args, CliOptions& o, std::ostream& err) {
    // Set by a bare "--". From then on every argument is a word, so a script named "--odd.txt" can
    // be given as `run -- --odd.txt`.
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and single-dash texts other than -h and -v count as words. That is what lets
        // `store set KEY -5` pass a negative number; it also means that "-x" lands among the words
        // instead of being refused here as an unknown option.
        if (optionsEnded || a.size() < 2 || a[0] != '-' || (a[1] != '-' && a != "-h" && a != "-v")) {
            o.words.push_back(a);
            continue;
        }
        std::string name = a;
        std::optional<std::string> value;
        // Both spellings end up in `name` and `value`: "--seed=7" is split here into "--seed" and
        // "7", while "--seed 7" gets its value from the next argument further down. Only the first
        // '=' splits, so "--store=a=b" names the path "a=b".
        if (const std::size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        // A new option with a value has to be listed here or be known to playOptionTakesValue.
        // Otherwise its value is not fetched, and `value` is empty where the branches below
        // dereference it.
        const bool takesValue = name == "--store" || name == "--seed" || name == "--content" ||
                                name == "--capture" || name == "--script" || name == "--record" ||
                                playOptionTakesValue(name);
        if (takesValue && !value) {
            if (i + 1 >= args.size()) {
                err << fmt::format("shoreline: {} needs a value\n", name);
                return false;
            }
            // The next argument is taken whatever it looks like, so `--store --verbose` names a
            // store called "--verbose". Advancing `i` keeps it from being read a second time as an
            // option or a word.
            value = args[++i];
        }
        // Runs before the name is looked up, so an unknown "--foo=1" gets this message too, and
        // the branches for plain flags need not look at `value`.
        if (!takesValue && value) {
            err << fmt::format("shoreline: {} takes no value\n", name);
            return false;
        }
        if (name == "--") {
            optionsEnded = true;
        } else if (name == "--store") {
            if (value->empty()) {
                err << "shoreline: --store needs a path\n";
                return false;
            }
            o.store = *value;
        } else if (name == "--seed") {
            // Text that is no integer becomes -1 and so shares the range error below. The number
            // is read in 64 bits because the top of the range is the largest std::uint32_t:
            // 4294967296 is refused instead of wrapping to 0 in the cast. Digits too many for
            // strtoll come back as its largest value, which is refused as well.
            const long long seed =
                ScenarioRunner::isInteger(*value) ? std::strtoll(value->c_str(), nullptr, 10) : -1;
            if (seed < 0 || seed > 4294967295LL) {
                err << fmt::format(
                    "shoreline: --seed wants a whole number from 0 to 4294967295, not \"{}\"\n", *value);
                return false;
            }
            o.seed = static_cast<std::uint32_t>(seed);
        } else if (name == "--content") {
            if (value->empty()) {
                err << "shoreline: --content needs a folder\n";
                return false;
            }
            o.contentDir = *value;
        } else if (name == "--capture") {
            o.captureDir = *value;
        } else if (name == "--script") {
            o.script = *value;
        } else if (name == "--record") {
            if (value->empty()) {
                err << "shoreline: --record needs a path\n";
                return false;
            }
            o.recordPath = *value;
        } else if (name == "--verbose" || name == "-v") {
            o.verbose = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--window") {
            o.window = true;
        } else if (name == "--dev") {
            // Tried after the names above: readPlayOption returns true when the name is one of its
            // own and puts a reason into `why` when the value will not do. True with an empty
            // `why` means the option is taken; false leads on to the unknown-option message.
            o.dev = true;
        } else if (std::string why; readPlayOption(name, value ? &*value : nullptr, o.play, why)) {
            if (!why.empty()) {
                err << "shoreline: " << why << '\n';
                return false;
            }
        } else {
            err << fmt::format("shoreline: unknown option {}\n", name);
            return false;
        }
    }
    return true;
}

/**
 * The content folder of this executable: "content" beside it (the build tree), else the installed
 * "../share/shoreline/content"; found from the executable's own path, so a moved or installed game finds
 * its content wherever it lies.
 */
static std::string defaultContentDir() {
    // When the executable's folder is not known, the result is relative to the working directory.
    const std::filesystem::path dir = executableFolder();
    if (dir.empty()) return "content";
    // The overload with an error code turns a folder that is missing or cannot be examined into a
    // plain no instead of an exception, so the next candidate gets its turn. For an executable in
    // /opt/g/bin the second one is /opt/g/bin/../share/shoreline/content, which is returned as
    // /opt/g/share/shoreline/content.
    std::error_code ec;
    for (const std::filesystem::path& candidate :
         {dir / "content", dir / ".." / "share" / "shoreline" / "content"})
        if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal().string();
    // Neither candidate is a folder. The path beside the executable is returned all the same, so a
    // caller cannot take the result as proof that the folder exists.
    return (dir / "content").string();
}

/**
 * An engine as every command uses it: the game's engine with the demo's behaviour types beside the game's.
 * With `warningsToConsole` (the player's game) its warnings go to the standard error as they happen.
 */
static std::unique_ptr<Engine> makeEngine(const CliOptions& o, const std::string& storePath,
                                          bool warningsToConsole = false,
                                          AdServices::Mode adMode = AdServices::Mode::Scripted) {
    // The one place where command line options become engine settings; the callers choose only
    // store, console and ad mode. Each engine of a command is built from the same seed and content
    // folder, so the levels of a playtest do not depend on how many engines came before.
    GameEngineOptions options;
    options.adMode = adMode;
    options.consoleLog = warningsToConsole;
    options.consoleLevel = LogLine::Level::Warning;
    options.storePath = storePath;
    options.seed = o.seed;
    options.contentDir = o.contentDir.empty() ? defaultContentDir() : o.contentDir;
    options.moreTypes = registerDemoTypes;
    return makeGameEngine(options);
}

static int runCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    if (o.words.size() < 2) {
        err << "shoreline run: no script given\n" << shortUsage;
        return exitUsage;
    }
    // The words are the command itself plus its arguments, so one script makes two. A second
    // script would write its recording over the first, since there is only one path.
    if (!o.recordPath.empty() && o.words.size() != 2) {
        err << "shoreline run: --record records one script\n" << shortUsage;
        return exitUsage;
    }
    for (std::size_t i = 1; i < o.words.size(); ++i) {
        const std::string& script = o.words[i];
        // A fresh engine per script: scripts share nothing but a store file named with --store.
        std::unique_ptr<Engine> engine = makeEngine(o, o.store.value_or(":memory:"));
        // Scripts can use the developer's test keys without --dev, an option that only play looks
        // at.
        DeveloperControls::enable(*engine, true);
        // Fetched before the script runs, although the reference is not used here, because the
        // recording has to begin with the script's first load.
        if (!o.recordPath.empty()) engine->service<RunRecorder>();
        ScenarioRunner runner(*engine);
        registerGameCommands(runner);
        if (o.window) {
            std::string why;
            const PlayEntry* windowed = loadPlayModule(why);
            if (!windowed) {
                err << "shoreline: " << why << '\n';
                return exitNoDisplay;
            }
            // The window has to be in place before runFile, which plays the whole script in one
            // call.
            if (!windowed->openScenarioWindow(*engine, o.play, err)) return exitNoDisplay;
        }
        if (o.verbose) runner.setEcho(&out);
        const int code = runner.runFile(script, err);
        // Comes before the script's exit code is looked at, so a script that fails an expectation
        // can still leave its recording. When the recording cannot be made or written, 1 is
        // returned in place of the script's own code.
        if (!o.recordPath.empty()) {
            RunRecorder& recorder = engine->service<RunRecorder>();
            if (!recorder.recording()) {
                err << fmt::format("shoreline run: {} loads no scene, so there is no run to record\n",
                                   script);
                return 1;
            }
            noteRunSetup(*engine, false);
            const RunRecording recording =
                recorder.finish(describeRunEnd(*engine, recorder.framesRecorded()));
            std::string why;
            if (!writeFileWhole(o.recordPath, recording.write(), why)) {
                err << "shoreline run: " << why << '\n';
                return 1;
            }
            out << fmt::format("{}: recorded {} frames into {} (trace {})\n", script, recording.frames.size(),
                               o.recordPath, recording.hash);
        }
        // The first script that fails ends the command with its code, and the scripts after it are
        // not started.
        if (code != ScenarioRunner::passed) return code;
        out << fmt::format("{}: passed ({} expectations, {} frames)\n", script, runner.expectationsChecked(),
                           runner.framesRun());
    }
    return 0;
}

// Gathers findings in `problems` stage by stage, while `ok` tells whether the scenes could be
// loaded. Loading the scenes and the autopilot drive start only if nothing has been found so far,
// but the layout stage needs only `ok`: a level that misses its third star still has its screens
// checked, whereas a scene that fails to load stops both later stages. The findings are printed
// together at the end.
static int checkCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    if (o.words.size() != 1) {
        err << "shoreline check: takes no arguments\n" << shortUsage;
        return exitUsage;
    }
    std::unique_ptr<Engine> engine = makeEngine(o, ":memory:");
    SceneManager& scenes = engine->service<SceneManager>();
    std::vector<std::string> problems;
    bool ok = scenes.checkAll(problems);
    // Every scene loaded with its world in place: the level rules that need the ground and the sea, and every
    // asset a scene names read and decoded.
    AssetCheck assets(*engine);
    if (ok && problems.empty())
        for (const BuildEntry& entry : scenes.buildList().entries()) {
            std::string error;
            // An entry with a negative index has no number to load by, so its name is used.
            if (!(entry.index >= 0 ? scenes.load(entry.index, &error) : scenes.load(entry.name, &error))) {
                // A scene that fails to load is noted and passed over; the loop goes on, so one
                // run reports every scene that fails here.
                problems.push_back(error);
                ok = false;
                continue;
            }
            // One step of a sixtieth of a second, so the checks below look at a scene that has run
            // and not at one that is only loaded.
            engine->runFrame(1.0f / 60.0f);
            const std::string file = engine->content().displayName(entry.file);
            // Scene 0 and the entries with a negative index skip the level rules, but not the
            // asset and transform checks.
            if (entry.index >= 1) checkLevel(*engine, file, problems);
            assets.checkRunningScene(file, problems);
            checkTransforms(*engine, file, problems);
        }
    // The third star of every level is within reach of the playtest's steady autopilot drive.
    if (ok && problems.empty()) {
        PlaytestOptions options;
        options.makeEngine = [&o] { return makeEngine(o, ":memory:"); };
        for (int index = 1; index < scenes.sceneCount(); ++index)
            checkAutopilotStars(playtestLevel(options, index),
                                engine->content().displayName(scenes.fileOf(std::to_string(index))),
                                problems);
    }
    // Every screen of every scene, in each state a player can reach, at each screen size.
    if (ok) checkBuildListLayout(*engine, problems);
    for (const std::string& p : problems)
        err << p << '\n';
    if (!ok || !problems.empty()) {
        err << fmt::format("shoreline check: {} problem{}\n", problems.size(),
                           problems.size() == 1 ? "" : "s");
        return 1;
    }
    out << fmt::format(
        "shoreline check: {} numbered scenes, the named scenes and their prefabs are fine; the "
        "autopilot earns three stars in every level\n",
        scenes.sceneCount());
    return 0;
}

static int playtestCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    if (!o.captureDir.empty()) {
        std::error_code ec;
        // The error code is left unread because the test after it decides: a folder that already
        // exists is fine, and a path that names a plain file is refused.
        std::filesystem::create_directories(o.captureDir, ec);
        if (!std::filesystem::is_directory(o.captureDir)) {
            err << fmt::format("shoreline playtest: cannot make the capture folder {}\n", o.captureDir);
            return 1;
        }
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0); // pictures are drawn offscreen unless told otherwise
    }
    std::vector<int> levels;
    {
        // This engine serves only to look up levels in the build list and is gone at the end of
        // the block, before the first level is played.
        std::unique_ptr<Engine> engine = makeEngine(o, ":memory:");
        SceneManager& scenes = engine->service<SceneManager>();
        // A build list with a broken entry is refused as `check` refuses it, not played as an empty one.
        if (std::string listError; !scenes.loadBuildList("build.json", &listError)) {
            err << "shoreline playtest: " << listError << '\n';
            return 1;
        }
        for (std::size_t i = 1; i < o.words.size(); ++i) {
            const std::string& w = o.words[i];
            // A number is taken as a scene index, other text as a scene name. Results below 1 or
            // past the last numbered scene are refused: with a sceneCount() of 6, levels 1 to 5
            // can be played. A level named twice is played twice and counted twice in the totals.
            const int index = ScenarioRunner::isInteger(w) ? parseSceneIndex(w) : scenes.indexOf(w);
            if (index < 1 || index >= scenes.sceneCount()) {
                err << fmt::format("shoreline playtest: no level \"{}\" in the build list\n", w);
                return exitUsage;
            }
            levels.push_back(index);
        }
        // With no level named, the numbered scenes are played in order from 1, leaving out scene
        // 0. A list that is still empty afterwards holds at most that scene.
        if (levels.empty())
            for (int i = 1; i < scenes.sceneCount(); ++i)
                levels.push_back(i);
        if (levels.empty()) {
            err << "shoreline playtest: the build list has no numbered levels\n";
            return 1;
        }
    }
    PlaytestOptions options;
    // The factory holds `o` by reference, which outlives the levels played below. The ":memory:"
    // store lets a playtest start without the player's save and leave it alone.
    options.makeEngine = [&o] { return makeEngine(o, ":memory:"); };
    if (!o.recordPath.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.recordPath, ec);
        if (!std::filesystem::is_directory(o.recordPath)) {
            err << fmt::format("shoreline playtest: cannot make the recording folder {}\n", o.recordPath);
            return 1;
        }
        options.recordDir = o.recordPath;
    }
    if (o.verbose) options.trace = &out;
    if (!o.captureDir.empty()) {
        // Each picture opens a window offscreen for one frame; the rest of the run stays headless.
        std::string why;
        // Loaded once and before the first level, so a window module that cannot be had ends the
        // command at once and not after a whole drive.
        const PlayEntry* windowed = loadPlayModule(why);
        if (!windowed) {
            err << "shoreline playtest: " << why << '\n';
            return exitNoDisplay;
        }
        options.capture = [&o, windowed](Engine& engine, const std::string& name, std::string& error) {
            return windowed->captureFrame(engine, o.play, o.captureDir, name, error);
        };
    }
    const auto start = std::chrono::steady_clock::now();
    int cleared = 0;
    PlaytestResult slowestLoad, busiest;
    for (int index : levels) {
        const PlaytestResult r = playtestLevel(options, index);
        // Printed and flushed before the errors are looked at, so the line of a finished level is
        // out even when its picture or its recording ends the command.
        out << describePlaytest(r) << '\n' << std::flush;
        if (!r.captureError.empty()) {
            err << fmt::format("shoreline playtest: no picture of {}: {}\n", r.sceneName, r.captureError);
            return exitNoDisplay;
        }
        if (!r.recordError.empty()) {
            err << fmt::format("shoreline playtest: no recording of {}: {}\n", r.sceneName, r.recordError);
            return 1;
        }
        if (r.cleared) ++cleared;
        if (r.loadSeconds > slowestLoad.loadSeconds) slowestLoad = r;
        // The busiest level is the one with the highest mean time per frame, not the longest run:
        // 0.12 s over 600 frames is 200 us and beats 0.15 s over 1000 frames, which is 150 us.
        // Runs without frames are passed over, so neither division is by zero; busiest.frames == 0
        // means that none has been picked yet.
        if (r.frames > 0 &&
            (busiest.frames == 0 || r.playSeconds / static_cast<double>(r.frames) >
                                        busiest.playSeconds / static_cast<double>(busiest.frames)))
            busiest = r;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Times are kept in seconds and scaled only for print: a load of 0.0125 s shows as 12.50 ms.
    // The busiest frame reads 0.0 us when no level ran a frame.
    out << fmt::format(
        "shoreline playtest: {} of {} cleared in {:.1f} s; slowest load {} {:.2f} ms; busiest "
        "frame {} {:.1f} us\n",
        cleared, levels.size(), wall, slowestLoad.sceneName, 1e3 * slowestLoad.loadSeconds, busiest.sceneName,
        busiest.frames ? 1e6 * busiest.playSeconds / static_cast<double>(busiest.frames) : 0.0);
    return cleared == static_cast<int>(levels.size()) ? 0 : 1;
}

/** The store of a `store` command; nullptr (with the reason on `err`) when it cannot be opened. */
static std::unique_ptr<StoredSettings> openStoreForCommand(const std::string& path, std::ostream& err) {
    std::string message;
    // A message may also come with a store that did open; it is then passed on, and the command
    // continues with that store.
    std::unique_ptr<StoredSettings> store = SqliteSettings::open(path, &message);
    if (!store)
        err << fmt::format("shoreline store: cannot open the stored settings at {}: {}\n", path, message);
    else if (!message.empty())
        err << "shoreline store: " << message << '\n';
    return store;
}

/** `store export FILE` and `store import FILE`: the save as one file (game/SaveTransfer.h). */
static int saveTransferCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    // storeCommand sends only "export" and "import" here, so the second word exists, and what is
    // not an export below is an import.
    const std::string& verb = o.words[1];
    if (o.words.size() != 3 || o.words[2].empty()) {
        err << fmt::format("shoreline store {}: wants one file\n", verb) << shortUsage;
        return exitUsage;
    }
    const std::string& file = o.words[2];
    std::string text, why;
    // An import reads and parses its file before the store is opened, or made.
    if (verb == "import" && !readFileWhole(file, text, why)) {
        err << "shoreline store import: " << why << '\n';
        return 1;
    }
    const std::string path = o.store.value_or(SqliteSettings::defaultPath());
    std::unique_ptr<StoredSettings> store = openStoreForCommand(path, err);
    if (!store) return 1;
    // Ghosts and settings are opened from the same path, so --store moves the whole save and its
    // two halves stay together.
    GhostStore ghosts(path);
    if (verb == "export") {
        if (!writeFileWhole(file, SaveTransfer::exportSave(*store, ghosts), why)) {
            err << "shoreline store export: " << why << '\n';
            return 1;
        }
        out << fmt::format("shoreline store export: {} settings and {} ghosts into {}\n", store->all().size(),
                           ghosts.levels().size(), file);
        return 0;
    }
    if (!SaveTransfer::importSave(text, *store, ghosts, why)) {
        err << fmt::format("shoreline store import: {}: {}; nothing was changed\n", file, why);
        return 1;
    }
    out << fmt::format("shoreline store import: the save of {} is in place\n", file);
    return 0;
}

static int storeCommand(const CliOptions& o, std::ostream& out, std::ostream& err) {
    if (o.words.size() >= 2 && (o.words[1] == "export" || o.words[1] == "import"))
        return saveTransferCommand(o, out, err);
    // Drops the command word. The range is valid because runShoreline refuses an empty word list
    // before it gets here; a bare `store` gives no arguments at all.
    const std::vector<std::string> args(o.words.begin() + 1, o.words.end());
    // The whole command is checked before the store file is opened, or made.
    if (checkStoreCommand(args, err) != 0) return exitUsage;
    std::unique_ptr<StoredSettings> store =
        openStoreForCommand(o.store.value_or(SqliteSettings::defaultPath()), err);
    if (!store) return 1;
    return runStoreCommand(*store, args, out, err);
}

int runShoreline(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CliOptions o;
    // The whole line is parsed before anything is answered, so a malformed option beats --help.
    // Help and version in turn win over a command: `play --help` prints the text and starts
    // nothing.
    if (!parseOptions(args, o, err)) {
        err << shortUsage;
        return exitUsage;
    }
    if (o.help) {
        out << usageText;
        return 0;
    }
    if (o.version) {
        out << "shoreline " SHORELINE_VERSION "\n";
        return 0;
    }
    if (o.words.empty()) {
        err << shortUsage;
        return exitUsage;
    }
    const std::string& command = o.words[0];
    if (command == "play") {
        if (o.words.size() > 2) {
            err << "shoreline play: takes one scene at most\n" << shortUsage;
            return exitUsage;
        }
        // A copy, so that the scene word and the script can be added while o.play keeps what the
        // options said.
        PlayOptions play = o.play;
        if (o.words.size() == 2) play.scene = o.words[1];
        std::string why;
        const PlayEntry* windowed = loadPlayModule(why);
        if (!windowed) {
            err << "shoreline play: " << why << '\n';
            return exitNoDisplay;
        }
        if (!o.script.empty())
            play.script = [&o](Engine& engine, std::ostream& out, std::ostream& err) {
                engine.log.setConsole(false); // the runner says the warnings itself
                ScenarioRunner runner(engine);
                registerGameCommands(runner);
                if (o.verbose) runner.setEcho(&out);
                const int code = runner.runFile(o.script, err);
                if (code == ScenarioRunner::passed)
                    out << fmt::format("{}: passed ({} expectations, {} frames)\n", o.script,
                                       runner.expectationsChecked(), runner.framesRun());
                return code;
            };
        // The player's game: ads play in real time on the screen.
        const auto makePlayEngine = [&o](const std::string& path) {
            // Unlike the engines of runCommand, this one prints its warnings as they happen, and
            // the test keys answer only when --dev was given.
            std::unique_ptr<Engine> engine = makeEngine(o, path, true, AdServices::Mode::Timed);
            DeveloperControls::enable(*engine, o.dev);
            return engine;
        };
        // Both callbacks hold `o` by reference. It lives until this call has returned, so the
        // window module must not keep them any longer.
        return windowed->play(makePlayEngine, o.store.value_or(SqliteSettings::defaultPath()), play, out,
                              err);
    }
    if (command == "run") return runCommand(o, out, err);
    if (command == "check") return checkCommand(o, out, err);
    if (command == "playtest") return playtestCommand(o, out, err);
    if (command == "store") return storeCommand(o, out, err);
    if (command == "replay") {
        if (o.words.size() != 2) {
            err << "shoreline replay: wants one recorded run\n" << shortUsage;
            return exitUsage;
        }
        // The ad mode is left to the replay, which passes it to this factory, because a run made
        // with timed ads can only be repeated with timed ads. The ":memory:" store keeps the
        // player's save out of the result.
        return replayRecordedRun(
            [&o](bool timedAds) {
                return makeEngine(o, ":memory:", false,
                                  timedAds ? AdServices::Mode::Timed : AdServices::Mode::Scripted);
            },
            o.words[1], out, err);
    }
    err << fmt::format("shoreline: unknown command \"{}\"\n", command) << shortUsage;
    return exitUsage;
}
