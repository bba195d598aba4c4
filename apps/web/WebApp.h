// WebApp: Shoreline in a browser page. The page's animation frames (requestAnimationFrame, through
// emscripten_set_main_loop) each call frame(), which never blocks: the first frames wait for the browser
// storage to be read, then the engine starts with the stored settings on that storage and loads the main
// menu asynchronously, and from then on each call runs one frame of the engine on the elapsed time.
//
//     WebApp app;                                                      // lives as long as the page
//     emscripten_set_main_loop_arg(WebApp::step, &app, 0, true);
//
// The window is the page's canvas, with a WebGL2 (OpenGL ES 3.0) context made by SDL2 through the engine's
// window service (WindowPresenter), which also draws every frame with the GLES 3 renderer and hands SDL2's
// mouse, keyboard and multi-touch events to the engine's Input. Sound plays through emscripten's OpenAL.
// After every commit of the stored settings the settings folder is copied into the browser's storage
// (BrowserSave); without storage the game warns once and keeps its progress in memory. Only one tab
// writes the save: the page asks for it (a Web Lock) before the game starts, and a tab that gives the
// game to another calls handOver(), which writes its last commit and stops this page's game for good.
//
// The 3D view is drawn within a pixel budget (about a DPR-2 phone screen) and scaled up, so that a dense
// screen costs no more than that; widgets keep the full resolution. Device orientation readings from the
// page drive the tilt steering mode, straight ahead being the pose the phone is held in when a level's car
// appears. Ordinary log lines reach the console only in the page's debug mode; warnings always do.
//
// Lines the page and its tests watch for on the console:
//   "shoreline: main menu first frame after N ms"   the main menu ran its first frame (N from page start;
//                                                   debug mode only, else Module.menuFirstFrameMs)
//   "shoreline: no WebGL2"                          the canvas gave no WebGL2 context; nothing runs
// and every warning of the engine (a store that cannot be saved, a scene that does not load), as
// console.warn.
//
// The options screen's Export save downloads the save file (game/SaveTransfer.h) through the page; its Import
// save opens the page's file picker, and the page writes the picked file into the file system and calls
// importSaveFile(). A good file replaces the save, which is then written to the browser's storage.
//
// For tests the page's script may also call probe(): a scenario script (docs/scenarios.md) run on the
// live engine between two animation frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "apps/web/BrowserSave.h"
#include "platform/core/Ref.h"
#include "platform/input/DeviceTilt.h"

class Engine;
class ScenarioRunner;
class AsyncLoad;
class VehicleController;

class WebApp {
public:
    WebApp();
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    /** One animation frame. */
    void frame();
    static void step(void* app) { static_cast<WebApp*>(app)->frame(); }

    /** Runs scenario lines on the live engine; "" when they passed, else the runner's messages. */
    const std::string& probe(const std::string& script);
    /** "x y z heading": world position and heading (degrees) of the object a scenario token names, or "". */
    const std::string& position(const std::string& object);
    /** "x y": the screen point (pixels, origin lower-left) at the centre of a widget's rectangle; "" if none.
     */
    const std::string& screenPoint(const std::string& object);
    /** "x0 y0 x1 y1": the screen rectangle (pixels, origin lower-left) of an active widget; "" if none. */
    const std::string& screenRect(const std::string& object);
    /** Writes of the settings folder that reached the browser's storage. */
    std::uint64_t savesDone() const { return save_.syncsDone(); }
    /** Writes of the settings folder that the browser's storage refused. */
    std::uint64_t savesFailed() const { return save_.syncsFailed(); }
    /** Writes the latest commit to the browser's storage now (the page is being hidden or closed). */
    void flushSave();
    /** Another tab takes the game over: the latest commit is written, then this page runs and writes no more.
     */
    void handOver();
    /** True while a write to the browser's storage is under way. */
    bool saving() const { return save_.syncing(); }
    /**
     * Imports the save file the player picked (its bytes written at `path` by the page, removed after):
     * false, with nothing changed, when it does not validate. The options screen shows the outcome.
     */
    bool importSaveFile(const std::string& path);
    /** The screen's safe area (device pixels in from each edge), for the canvases that keep within it. */
    void setSafeArea(int left, int right, int top, int bottom);
    /** A device orientation reading (degrees, see DeviceTilt): the tilt of the next frame. */
    void tiltReading(double beta, double gamma, double screenAngle);
    /** Time one frame() takes on the page's thread, in milliseconds, averaged over the last second or so. */
    double frameCostMs() const { return frameCostMs_; }

private:
    bool start();
    void afterFrame();
    void syncCommits();
    /** Hands the save to the page as a download. */
    void exportSave();

    BrowserSave save_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<ScenarioRunner> runner_;
    std::shared_ptr<AsyncLoad> menuLoad_;
    DeviceTilt tilt_;
    Ref<VehicleController> car_;
    bool handedOver_ = false;
    bool stopped_ = false;
    bool menuShown_ = false;
    double lastMs_ = 0.0;
    double frameCostMs_ = 0.0;
    std::uint64_t commitsSeen_ = 0;
    std::string saveWarning_;
    std::string reply_;
};
