/*
 * Turns the words of a windowed command into PlayOptions and loads the module that acts on them.
 * readPlayOption handles one option per call and relies on playOptionTakesValue to tell which ones
 * need a value. loadPlayModule looks beside the executable first, then in the installed library
 * folder, and hands back the module's table of functions.
 */
#include "apps/PlayOptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fmt/format.h>

#include "apps/ExecutableFolder.h"
#include "platform/scenario/ScenarioRunner.h"

int parseSceneIndex(const std::string& word) {
    if (!ScenarioRunner::isInteger(word)) return -1;
    // strtoll leaves errno alone on success, so an old ERANGE would otherwise reject a good index.
    errno = 0;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    return errno == ERANGE || value < 0 || value > INT_MAX ? -1 : static_cast<int>(value);
}

bool playOptionTakesValue(const std::string& name) {
    return name == "--size" || name == "--quality" || name == "--fps" || name == "--frames";
}

// True means only that the name was recognised; a bad value shows in `error` alone. That string is
// not cleared here, so it has to be empty beforehand. `value` may be null only for --fullscreen
// and unknown names.
bool readPlayOption(const std::string& name, const std::string* value, PlayOptions& o, std::string& error) {
    if (name == "--fullscreen") {
        o.fullscreen = true;
        return true;
    }
    if (!playOptionTakesValue(name)) return false;
    const std::string& v = *value;
    if (name == "--size") {
        const std::size_t x = v.find('x');
        // "1280x720" splits into "1280" and "720". Without an x both halves stay empty, which atoi
        // reads as 0, below the minimum of 64.
        const std::string w = x == std::string::npos ? "" : v.substr(0, x),
                          h = x == std::string::npos ? "" : v.substr(x + 1);
        if (!ScenarioRunner::isInteger(w) || !ScenarioRunner::isInteger(h) || std::atoi(w.c_str()) < 64 ||
            std::atoi(h.c_str()) < 64 || std::atoi(w.c_str()) > 16384 || std::atoi(h.c_str()) > 16384) {
            error = fmt::format(
                "--size wants WIDTHxHEIGHT in pixels (64 to 16384 each), as in 1280x720, not \"{}\"", v);
            return true;
        }
        o.width = std::atoi(w.c_str());
        o.height = std::atoi(h.c_str());
    } else if (name == "--quality") {
        if (v != "low" && v != "high") error = fmt::format("--quality is low or high, not \"{}\"", v);
        o.quality = v;
    } else if (name == "--fps") {
        if (v != "30" && v != "60") error = fmt::format("--fps is 30 or 60, not \"{}\"", v);
        o.fps = std::atoi(v.c_str());
    } else if (name == "--frames") {
        // Nine characters at most, so the largest count is 999999999; 0 is accepted and means no
        // limit.
        if (!ScenarioRunner::isInteger(v) || v[0] == '-' || v.size() > 9)
            error = fmt::format("--frames wants a whole number, not \"{}\"", v);
        else
            o.frames = std::atoll(v.c_str());
    }
    return true;
}

const PlayEntry* loadPlayModule(std::string& error) {
    // The module stays loaded for the rest of the process (never closed: the engine's objects made by it
    // must outlive it); opening it again gives the same handle.
    const std::filesystem::path exe = executableFolder();
    // When the executable's folder is unknown, the search starts from the current directory.
    const std::filesystem::path dir = exe.empty() ? std::filesystem::path(".") : exe;
    std::error_code ec;
    std::string tried;
    for (const std::filesystem::path& candidate :
         {dir / "libshoreline-play.so", dir / ".." / "lib" / "shoreline" / "libshoreline-play.so"}) {
        if (!std::filesystem::exists(candidate, ec)) continue;
        // RTLD_NOW resolves the module's functions here, so a missing one fails the load and not a
        // later call.
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // A copy that exists but does not load is noted with its reason, and the next place is
            // still tried.
            tried += fmt::format(" ({}: {})", candidate.string(), ::dlerror());
            continue;
        }
        if (auto entry = reinterpret_cast<const PlayEntry* (*)()>(::dlsym(handle, "shorelinePlayEntry")))
            return entry();
        // A module that loads without the entry point ends the search; the second place is not
        // tried.
        error = "libshoreline-play.so has no entry point";
        return nullptr;
    }
    error = "the windowed part (libshoreline-play.so) cannot be loaded" +
            (tried.empty() ? std::string(": it is not installed beside the executable") : tried);
    return nullptr;
}
