// Window: the game's window on the desktop (SDL2), with its OpenGL ES 3.0 context, and the events that
// come to it.
//
//     std::string why;
//     std::unique_ptr<Window> window = Window::open({.width = 1280, .height = 720}, why);
//     if (!window) { fmt::print(stderr, "{}\n", why); return 3; }   // no display, no GLES 3 context
//     window->pumpEvents(engine);    // input for the next frame, size and focus changes
//     ... draw ...
//     window->swap();
//
// The context is made by SDL and its functions are reached through libepoxy; it must offer OpenGL ES 3.0
// (Mesa's llvmpipe does, also under SDL_VIDEODRIVER=offscreen with no display at all). `pumpEvents` hands
// input to the Input service (through SdlEvents), tells the Ui (and so the Device) the drawable size when
// it changes, so that canvases lay out again, and tells the Device when focus comes and goes (minimised,
// switched away, a phone's app switch). Game controllers are opened as they are plugged in. F11 and
// Alt+Enter switch between the window and the full screen; the game never sees those two keys.
#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/gles3/SharedGlContext.h"
#include "platform/window/SdlEvents.h"

class Engine;
struct SDL_Window;
struct _SDL_GameController;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    /** Waits for the display's refresh when swapping. */
    bool vsync = true;
    std::string title = "Shoreline";
};

/**
 * While one lives, allocations are not counted as leaks by the address sanitizer: SDL and Mesa keep a few
 * small allocations of a context until the process ends (a bare SDL program shows them too).
 */
struct DriverAllocations {
    DriverAllocations();
    ~DriverAllocations();
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

class Window {
    struct Passkey {
        explicit Passkey() = default;
    };

public:
    /**
     * Opens the window and its GLES 3 context; nullptr with a one-line reason in `error` (no display, no
     * OpenGL ES 3.0) otherwise.
     */
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    Window(Passkey, SDL_Window* window, void* context);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /**
     * A context sharing this window's objects, for another thread (on a hidden window of the same
     * framebuffer formats); nullptr where the driver gives none, and in the browser, which has no threads.
     * Made and destroyed on this thread; this window's context stays current here.
     */
    std::unique_ptr<SharedGlContext> makeSharedContext();
    /** Takes every waiting event: input goes to the engine's Input for its next frame. */
    void pumpEvents(Engine& engine);
    /** Frames that may wait to be drawn by the driver behind the one the game is drawing. */
    static constexpr int framesQueued = 2;
    /**
     * Shows what was drawn (after waiting for the display's refresh when vsync is on), then waits until the
     * frame `framesQueued` before it is done.
     */
    void swap();
    void setVsync(bool on);
    /** Fills the screen (at the desktop's own resolution) or goes back to a window. */
    void setFullscreen(bool on);
    bool fullscreen() const;
    /** Sets the icon that the desktop shows for the window: `rgba` is width x height pixels, rows down. */
    void setIcon(const unsigned char* rgba, int width, int height);

    /** The size in pixels of what is drawn (0 x 0 while minimised). */
    glm::ivec2 drawableSize() const;
    bool minimized() const { return minimized_; }
    bool focused() const { return focused_; }
    /** The player closed the window (or the system asked the app to end). */
    bool closeRequested() const { return closeRequested_; }
    /** "OpenGL ES 3.2 Mesa 22.3.6", for messages. */
    const std::string& glVersion() const { return glVersion_; }
    const char* videoDriver() const;

private:
    void updateSize(Engine& engine);
    void setFocus(Engine& engine, bool focused);

    SDL_Window* window_;
    void* context_;
    SdlInputState input_;
    std::vector<_SDL_GameController*> controllers_;
    glm::ivec2 lastSize_{0, 0};
    bool minimized_ = false;
    bool focused_ = true;
    bool closeRequested_ = false;
    std::string glVersion_;
    void* queued_[framesQueued] = {}; // the fences (GLsync) of the frames shown last, a ring
    int nextQueued_ = 0;
};
