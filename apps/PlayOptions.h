// The options of the windowed commands (`play`, `run --window`), and the loader of the windowed part.
//
// The window, the GLES 3 renderer and the OpenAL speakers are a module of their own (libshoreline-play.so
// beside the executable, or in ../lib/shoreline/ when installed), loaded the first time a command needs a
// window. A headless run (`run`, `check`, `store`) never loads SDL2, the GL drivers or OpenAL.
//
//     std::string why;
//     const PlayEntry* windowed = loadPlayModule(why);
//     if (!windowed) { err << why; return exitNoDisplay; }
//     return windowed->play(makeEngine, storePath, options, out, err);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

class Engine;

struct PlayOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /** "low" or "high"; empty: the stored setting (high unless changed). */
    std::string quality;
    /** 30 or 60; 0: the stored setting (60 unless changed). */
    int fps = 0;
    /** Stop after this many frames (0: run until closed). */
    std::int64_t frames = 0;
    /** The scene to start at: an index or a name of the build list; empty: scene 0. */
    std::string scene;
    /**
     * play: instead of the window's own loop, runs this on the game once it is set up and its first frame
     * is drawn (a scenario script, `--script`), and ends with its exit code.
     */
    std::function<int(Engine& engine, std::ostream& out, std::ostream& err)> script;
};

/** Exit code when no display or no GLES 3 context is to be had. */
inline constexpr int exitNoDisplay = 3;

/**
 * Reads a window option (--size WxH, --fullscreen, --quality low|high, --fps 30|60, --frames N) into `o`.
 * Returns false when `name` is not one of them; sets `error` when its value is wrong.
 */
bool readPlayOption(const std::string& name, const std::string* value, PlayOptions& o, std::string& error);
/**
 * A scene index as a command line writes it (digits, a sign allowed); -1 when it is not one, is negative or
 * does not fit an int: 4294967297 is no scene, never scene 1.
 */
int parseSceneIndex(const std::string& word);
/** True for the window options that take a value. */
bool playOptionTakesValue(const std::string& name);

using MakeEngine = std::function<std::unique_ptr<Engine>(const std::string& storePath)>;

/** What the windowed module offers. */
struct PlayEntry {
    /** `shoreline play`: the game in a window until it is closed; 0, 2 (bad scene) or 3 (no display). */
    int (*play)(const MakeEngine& makeEngine, const std::string& storePath, const PlayOptions& options,
                std::ostream& out, std::ostream& err);
    /** Opens a window on `engine` for a scenario run; false with the one-line reason on `err`. */
    bool (*openScenarioWindow)(Engine& engine, const PlayOptions& options, std::ostream& err);
    /**
     * One picture of the running scene for the playtest: a window opened on `engine` for one drawn frame,
     * read back into FOLDER/NAME.png, and closed again. False with the reason in `error`.
     */
    bool (*captureFrame)(Engine& engine, const PlayOptions& options, const std::string& folder,
                         const std::string& name, std::string& error);
};

/** The windowed module, loaded on first use; nullptr with the reason in `error`. */
const PlayEntry* loadPlayModule(std::string& error);
