// The windowed side of the shoreline command: `play` (the game in a window) and the window that
// `run --window` plays its scripts in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/window/Window.h"

class Engine;

struct PlayOptions {
    WindowOptions window;
    /** "low" or "high"; empty: the stored setting (high unless changed). */
    std::string quality;
    int fps = 60;
    /** Stop after this many frames (0: run until closed). */
    std::int64_t frames = 0;
    /** The scene to start at: an index or a name of the build list; empty: scene 0. */
    std::string scene;
};

/** Exit code when no display or no GLES 3 context is to be had. */
inline constexpr int exitNoDisplay = 3;

/**
 * Reads a window option (--size WxH, --fullscreen, --quality low|high, --fps 30|60, --frames N) into `o`.
 * Returns false when `name` is not one of them; sets `error` when its value is wrong.
 */
bool readPlayOption(const std::string& name, const std::string* value, PlayOptions& o, std::string& error);
/** True for the window options that take a value. */
bool playOptionTakesValue(const std::string& name);

/** `shoreline play`: the game in a window until it is closed; 0, 2 (bad scene) or 3 (no display). */
int playCommand(const std::function<std::unique_ptr<Engine>(const std::string& storePath)>& makeEngine,
                const std::string& storePath, const PlayOptions& options, std::ostream& out,
                std::ostream& err);

/** Opens a window on `engine` for a scenario run; false with the one-line reason on `err`. */
bool openScenarioWindow(Engine& engine, const PlayOptions& options, std::ostream& err);
