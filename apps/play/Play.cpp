// The windowed part of the shoreline command, built as a module of its own (libshoreline-play.so) that
// the executable loads when a command needs a window: the game in a window (`play`) and the window that
// `run --window` plays its scripts in. See apps/PlayOptions.h.
#include "apps/PlayOptions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>

#include <stb_image.h>

#include "game/RunReplay.h"
#include "platform/audio/Audio.h"
#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/openal/OpenAlAudioBackend.h"
#include "platform/replay/RunRecorder.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPresenter.h"
#include "progress/Progress.h"

static std::string userDataFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome == '/') return std::string(dataHome) + "/shoreline";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/shoreline";
    return ".";
}

/** The process's resident memory in MB (Linux; 0 where /proc is not there). */
static double residentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0.0;
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}

/** The quality the options ask for, or else the stored one, told to the Device (nothing is written here).
 * Told before the window opens too, so that the renderer's start prepares that quality's programs. */
static void tellQuality(Engine& engine, const PlayOptions& o) {
    const bool low =
        o.quality.empty() ? engine.store().getInt(ProgressKeys::optQuality, 1) == 0 : o.quality == "low";
    engine.service<Device>().setLowQuality(low);
}

static void applyQuality(Engine& engine, const PlayOptions& o) {
    StoredSettings& store = engine.store();
    if (!o.quality.empty()) store.setInt(ProgressKeys::optQuality, o.quality == "low" ? 0 : 1);
    // The window draws at the Device's preference, which the options screen changes too.
    tellQuality(engine, o);
    if (o.fps != 0) store.setInt(ProgressKeys::optFrameRate, o.fps);
    engine.service<Device>().setFrameRate(store.getInt(ProgressKeys::optFrameRate, 60));
}

/** The application's icon (content/icons/shoreline.png) on the window; a missing icon is said once. */
static void showIcon(Engine& engine) {
    const std::string file = "icons/shoreline.png";
    std::string bytes, error;
    if (!engine.content().readText(file, bytes, error)) {
        engine.log.warning("no window icon: " + error);
        return;
    }
    if (!checkImageHeader(bytes, error)) {
        engine.log.warning("no window icon: " + engine.content().displayName(file) + ": " + error);
        return;
    }
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                              &w, &h, &channels, 4),
        stbi_image_free);
    if (!pixels) {
        engine.log.warning("no window icon: " + engine.content().displayName(file) + " is not a PNG");
        return;
    }
    engine.service<WindowPresenter>().window()->setIcon(pixels.get(), w, h);
}

static WindowOptions windowOptions(const PlayOptions& o) {
    WindowOptions w;
    w.width = o.width;
    w.height = o.height;
    w.fullscreen = o.fullscreen;
    return w;
}

static bool openScenarioWindow(Engine& engine, const PlayOptions& options, std::ostream& err) {
    WindowPresenter& screen = engine.service<WindowPresenter>();
    std::string why;
    tellQuality(engine, options);
    if (!screen.open(windowOptions(options), why)) {
        err << "shoreline: " << why << '\n';
        return false;
    }
    applyQuality(engine, options);
    // Watched on a real display, scripts run at their frame time; offscreen as fast as they can.
    if (std::string(screen.window()->videoDriver()) != "offscreen") screen.setPacing(1.0f / 60.0f);
    return true;
}

static bool captureFrame(Engine& engine, const PlayOptions& options, const std::string& folder,
                         const std::string& name, std::string& error) {
    WindowPresenter& screen = engine.service<WindowPresenter>();
    WindowOptions window = windowOptions(options);
    window.vsync = false;
    window.resizable = false;
    tellQuality(engine, options);
    if (!screen.open(window, error)) return false;
    applyQuality(engine, options);
    Device& device = engine.service<Device>();
    device.setCaptureFolder(folder);
    engine.runFrame(1.0f / 60.0f);
    const bool written = device.captureFrame(name, error);
    screen.close();
    return written;
}

/** Writes the session's recording into FOLDER/replays/last.replay (the one before goes to previous.replay).
 */
static void keepSessionRecording(Engine& engine, const std::string& folder, std::ostream& err) {
    RunRecorder* recorder = engine.findService<RunRecorder>();
    if (!recorder || !recorder->recording()) return;
    const RunRecording recording = recorder->finish(describeRunEnd(engine, recorder->framesRecorded()));
    const std::filesystem::path dir = std::filesystem::path(folder) / "replays";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::rename(dir / "last.replay", dir / "previous.replay", ec);
    std::string why;
    if (!writeFileWhole((dir / "last.replay").string(), recording.write(), why))
        err << "shoreline play: the session's recording was not kept: " << why << '\n';
}

static int playCommand(const MakeEngine& makeEngine, const std::string& storePath, const PlayOptions& o,
                       std::ostream& out, std::ostream& err) {
    const auto started = std::chrono::steady_clock::now();
    if (storePath != ":memory:") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(storePath).parent_path(), ec);
    }
    std::unique_ptr<Engine> engine = makeEngine(storePath);
    WindowPresenter& screen = engine->service<WindowPresenter>();
    const std::string folder = userDataFolder();
    // The driver's program binaries are kept beside the screenshots: a start after the first loads them.
    screen.setProgramCacheFolder((std::filesystem::path(folder) / "shader-cache").string());
    std::string why;
    tellQuality(*engine, o);
    if (!screen.open(windowOptions(o), why)) {
        err << "shoreline play: " << why << '\n';
        return exitNoDisplay;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    engine->service<Device>().setScreenshotFolder(folder);
    engine->service<Device>().setDesktop(true); // Escape and a controller's Start pause a level
    std::string soundProblem;
    // The app chooses the backends: OpenAL speakers for a player, the silent recorder when there is no
    // device.
    if (auto speakers = OpenAlAudioBackend::open(&soundProblem))
        engine->service<Audio>().useBackend(std::move(speakers));
    else
        err << "shoreline play: no sound (" << soundProblem << "); playing silent\n";

    SceneManager& scenes = engine->service<SceneManager>();
    const std::string scene = o.scene.empty() ? "0" : o.scene;
    // The session is recorded as its inputs, kept as replays/last.replay in the user's data folder.
    engine->service<RunRecorder>().sceneLoading(
        ScenarioRunner::isInteger(scene) ? std::to_string(std::atoi(scene.c_str())) : scene);
    noteRunSetup(*engine, true);
    std::string loadError;
    const bool loaded = ScenarioRunner::isInteger(scene) ? scenes.load(parseSceneIndex(scene), &loadError)
                                                         : scenes.load(std::string_view(scene), &loadError);
    if (!loaded) {
        err << fmt::format("shoreline play: scene \"{}\" does not load: {}\n", scene, loadError);
        return 2; // before any option is kept: a play that fails on its arguments changes no setting
    }
    applyQuality(*engine, o);
    engine->runFrame(1.0f / 60.0f);
    const auto firstFrame = std::chrono::steady_clock::now();
    out << fmt::format("shoreline play: {} at {}x{} ({}), first frame after {:.0f} ms\n",
                       engine->activeScene().name(), engine->service<Device>().screenWidth(),
                       engine->service<Device>().screenHeight(), screen.window()->glVersion(),
                       std::chrono::duration<double, std::milli>(firstFrame - started).count())
        << std::flush;
    showIcon(*engine); // the menu's first frame does not wait for the icon's picture to decode
    if (o.script) {
        const int code = o.script(*engine, out, err);
        keepSessionRecording(*engine, folder, err);
        engine->shutdown();
        return code;
    }
    WindowLoopOptions loop;
    loop.fps = engine->service<Device>().frameRate();
    loop.maxFrames = o.frames > 0 ? o.frames - 1 : 0;
    if (o.frames != 1) runWindowLoop(*engine, loop);
    if (o.frames > 0)
        out << fmt::format("shoreline play: resident memory {:.1f} MB after {} frames\n", residentMegabytes(),
                           o.frames);
    keepSessionRecording(*engine, folder, err);
    engine->shutdown(); // ends the scenes and commits the store
    return 0;
}

// The entry point that the executable looks up after loading this module.
extern "C" __attribute__((visibility("default"))) const PlayEntry* shorelinePlayEntry() {
    static constexpr PlayEntry entry{playCommand, openScenarioWindow, captureFrame};
    return &entry;
}
