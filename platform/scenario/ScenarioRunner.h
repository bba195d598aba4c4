// ScenarioRunner: drives an engine headless from a line-based script, with a fixed frame time, and checks
// what a player would see. `shoreline run` and the tests use it; docs/scenarios.md describes the language.
//
//     ScenarioRunner runner(engine);                 // any Engine, as the game's assembly makes them
//     int code = runner.runText("store Money 5\nframe\nexpect store Money 5\n", "inline.scn", std::cerr);
//
// A line is a command name and its arguments; "expect NAME ..." lines are expectations. Every command is one
// small function, registered by name with its usage:
//
//     runner.addCommand("spin", "spin OBJECT DEGREES", [](ScenarioRunner& r, const ScenarioRunner::Args& a) {
//         r.requireArgs(a, 2, 2);
//         r.findObject(a[0]).transform.rotate({0.0f, r.parseFloat(a[1]), 0.0f});
//     });
//
// A command reports an expectation that does not hold by throwing ScenarioFailure("expected ... got ...")
// and a malformed line by throwing ScenarioError; the runner prefixes "file:line: ", writes the message to
// the error stream and stops the script. The engine's commands are registered by registerRunnerCommands()
// (RunnerCommands.cpp), which the constructor calls; each engine module adds its commands there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Behaviour;
class Engine;
class SceneObject;

/** An expectation of a script that does not hold: "expected ... got ...". */
class ScenarioFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** A script line that cannot be run: unknown command, wrong arguments, missing object. */
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScenarioRunner {
public:
    using Args = std::vector<std::string>;
    using Command = std::function<void(ScenarioRunner&, const Args& args)>;

    /** Exit codes of runFile and runText. */
    static constexpr int passed = 0;
    static constexpr int failed = 1; // an expectation did not hold
    static constexpr int broken = 2; // the script could not be read or run

    /** A runner for `engine`, with every engine command registered. */
    explicit ScenarioRunner(Engine& engine);

    Engine& engine() const { return engine_; }

    /** Adds (or replaces) the command `name`; `usage` is shown when a line gets its arguments wrong. */
    void addCommand(std::string name, std::string usage, Command command);
    /** Adds (or replaces) the expectation "expect `name` ...". */
    void addExpectation(std::string name, std::string usage, Command command);

    /**
     * Runs the script in the file at `path`; messages go to `err`. Returns passed, failed or broken (also for
     * a folder or a file that cannot be read).
     */
    int runFile(const std::string& path, std::ostream& err);
    /** Runs `text` as a script called `name` (used in messages). */
    int runText(std::string_view text, const std::string& name, std::ostream& err);

    /** With a stream, every script line and every log line is echoed there as it happens. */
    void setEcho(std::ostream* out) { echo_ = out; }

    float frameTime() const { return frameTime_; }
    /** The fixed frame time of later frames, in seconds (> 0; 1/60 by default). */
    void setFrameTime(float seconds);
    std::int64_t framesRun() const { return framesRun_; }
    /** Expect lines that held so far. */
    int expectationsChecked() const { return expectationsChecked_; }

    // ---- Helpers for commands ----

    /**
     * Splits a line into tokens: whitespace between them; a token that starts with a double quote runs to the
     * closing one, with \" and \\ as escapes; # at the start of a token begins a comment.
     */
    static Args tokenize(std::string_view line);

    /** Throws ScenarioError with the running command's usage unless `min` <= args.size() <= `max`. */
    void requireArgs(const Args& args, std::size_t min, std::size_t max) const;
    static float parseFloat(const std::string& token);
    static int parseInt(const std::string& token);
    static bool parseBool(const std::string& token);
    static bool isInteger(std::string_view token);
    /** "TYPE.MEMBER" split at its first dot; both parts must be non-empty. */
    static std::pair<std::string, std::string> splitMember(const std::string& token);

    /**
     * The object a token names: a path from a scene root ("/Canvas/Pause/Resume", running scene first, then
     * the kept one) or a name (the first active object of that name, else the first inactive one). Objects
     * that are being destroyed count as absent. lookUp returns nullptr; findObject throws ScenarioError.
     */
    SceneObject* lookUp(const std::string& token) const;
    SceneObject& findObject(const std::string& token) const;
    /** The first behaviour on `object` registered as `typeName`; ScenarioError when there is none. */
    Behaviour& findComponent(SceneObject& object, std::string_view typeName) const;

    /** Most frames one line may run (at 60 frames a second, about 46 hours of game time). */
    static constexpr std::int64_t maxFramesPerLine = 10'000'000;
    /** Throws ScenarioError when `frames` more frames would take the line past maxFramesPerLine. */
    void requireFrames(double frames) const;
    /** Runs `count` frames of the frame time; a ScenarioError, before any frame, past the line's cap. */
    void runFrames(std::int64_t count);
    /**
     * Runs frames until `seconds` of unscaled time have passed (none for 0); a ScenarioError, before any
     * frame, when that takes more frames than the line may run.
     */
    void runUnscaledSeconds(double seconds);

    /** Where the next `expect log` starts looking: a line number counted from the engine's start. */
    std::size_t logPosition() const { return logPosition_; }
    void setLogPosition(std::size_t position) { logPosition_ = position; }

private:
    struct Entry {
        std::string usage;
        Command run;
    };
    using Table = std::map<std::string, Entry, std::less<>>;

    void runLine(const Args& tokens);
    /** Writes log lines that arrived since the last call: all of them to the echo, else warnings to `err`. */
    void showNewLogLines();

    Engine& engine_;
    Table commands_;
    Table expectations_;
    float frameTime_ = 1.0f / 60.0f;
    std::int64_t framesRun_ = 0;
    std::int64_t framesThisLine_ = 0;
    int expectationsChecked_ = 0;
    std::size_t logPosition_ = 0;
    std::size_t logShown_ = 0;
    std::ostream* echo_ = nullptr;
    std::ostream* err_ = nullptr;
    const Entry* current_ = nullptr;
};

/** The core commands (store, load, frame, wait, dt, seed, call, set, move, ... and their expectations). */
void registerCoreCommands(ScenarioRunner& runner);
/** Every engine command: the core ones, then one line per engine module that adds its own. */
void registerRunnerCommands(ScenarioRunner& runner);
