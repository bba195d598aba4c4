// WindowPresenter: puts an engine's frames on the screen. It owns the window and the GLES 3 renderer, and
// in the drawing step of every frame (step 8, see docs/frame.md) it takes the window's events (input for
// the next frame, size and focus changes), draws the frame, writes the screenshots asked for, and shows it.
//
//     WindowPresenter& screen = engine.service<WindowPresenter>();
//     std::string why;
//     if (!screen.open({.width = 1280, .height = 720}, why)) { ...; return 3; }   // no display, no GLES 3
//     while (!screen.closeRequested()) engine.runFrame(dt);
//
// Headless (never opened) it draws nothing. While open it lends the device a way to read back its last
// frame, which the runner's `capture` uses. While the window is minimised (0 x 0) drawing pauses
// and the game keeps running; while it is out of focus the sound is muted. The renderer's quality follows
// the Device's display preference (lowQuality), and runWindowLoop its frame rate.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/gles3/GlesRenderer.h"
#include "platform/window/Window.h"

class WindowPresenter : public EngineService {
public:
    explicit WindowPresenter(Engine& engine);
    int order() const override { return ServiceOrder::render; }
    ~WindowPresenter() override;

    /** Worker threads at most that compile the renderer's programs while the start goes on (GlWarmup; at
     * most one per processor); 0: none, each program is compiled on this thread at its first use, as in a
     * browser, which has no threads. Takes effect at the next open. */
    void setWarmupThreads(int threads) { warmupThreads_ = threads; }
    /** Opens the window and the renderer; false with a one-line reason in `error`. */
    bool open(const WindowOptions& options, std::string& error);
    bool isOpen() const { return static_cast<bool>(window_); }
    void close();
    bool closeRequested() const { return window_ && window_->closeRequested(); }
    Window* window() const { return window_.get(); }
    GlesRenderer* renderer() const { return renderer_.get(); }

    /** Where the renderer keeps the driver's program binaries between runs (GlProgramCache); "" (the
     * default): none. Takes effect at the next open. */
    void setProgramCacheFolder(std::string folder) { programCacheFolder_ = std::move(folder); }

    /** With pacing on, each drawn frame waits until `seconds` have passed since the last one. */
    void setPacing(float seconds) { pacing_ = seconds; }

    std::int64_t framesDrawn() const { return framesDrawn_; }

    void draw() override;

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<GlesRenderer> renderer_;
    std::int64_t framesDrawn_ = 0;
    float pacing_ = 0.0f;
    std::string programCacheFolder_;
    int warmupThreads_ = 7;
    double lastShown_ = 0.0;
    bool mutedForFocus_ = false;
};

/** Runs frames of measured real time until the window closes or the game quits (or `maxFrames` ran). */
struct WindowLoopOptions {
    /** Frames per second at most (30 saves a phone's battery); 0: as fast as vsync lets. The Device's
     * frameRate, once set, takes its place. */
    int fps = 60;
    /** Stop after this many frames (0: no limit); for benchmarks and smoke tests. */
    std::int64_t maxFrames = 0;
};
void runWindowLoop(Engine& engine, const WindowLoopOptions& options);
