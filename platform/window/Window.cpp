/*
 * Opens an SDL window with an OpenGL ES 3.0 context, presents its frames and passes its events to
 * the engine. Window::open does everything that can fail and builds a Window only once all of it
 * has worked; the destructor takes the parts down again. pumpEvents handles window, focus and
 * controller connection events itself and leaves the rest to feedSdlEvent. Size and focus changes
 * go through updateSize and setFocus, which drop repeats before they reach the engine's services.
 */
#include "platform/window/Window.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Allocations made by this thread while the object lives are left out of leak reports. Disable and
// enable must pair up, which the scope of a local object ensures even on an early return.
DriverAllocations::DriverAllocations() {
    __lsan_disable();
}
DriverAllocations::~DriverAllocations() {
    __lsan_enable();
}
#else
// Without the address sanitizer the guard does nothing, so callers can declare it in every build.
DriverAllocations::DriverAllocations() = default;
DriverAllocations::~DriverAllocations() = default;
#endif

namespace {
/** A context on a hidden window of its own (an EGL or GLX surface needs one per thread drawing at once). */
class HiddenWindowContext : public SharedGlContext {
public:
    HiddenWindowContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    // The context goes before the window it was made for. This object owns both.
    ~HiddenWindowContext() override {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
    }
    HiddenWindowContext(const HiddenWindowContext&) = delete;
    HiddenWindowContext& operator=(const HiddenWindowContext&) = delete;
    // SDL answers 0 for success, so the comparison turns that into true.
    bool makeCurrent() override { return SDL_GL_MakeCurrent(window_, context_) == 0; }
    // Detaches the context from the calling thread; a context can be current on only one thread at
    // a time, so another can take it after this.
    void release() override { SDL_GL_MakeCurrent(window_, nullptr); }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
};
} // namespace

// On failure it fills `error`, undoes the steps done so far and returns null. SDL_GetError is read
// before the cleanup, since later SDL calls may replace the message.
std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string& error) {
    const DriverAllocations ignoredByLeakChecks;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("no display: SDL could not start its video ({})", SDL_GetError());
        return nullptr;
    }
    // SDL falls back to a driver without a screen when it finds no display; only a run that asked for one
    // (SDL_VIDEODRIVER=offscreen, for tests and captures) may draw where nobody sees it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The variable must name the very driver in use: asking for "offscreen" and getting "dummy" is
    // still refused.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        error = "no display: SDL found no screen to open a window on (set SDL_VIDEODRIVER=offscreen to draw "
                "without one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Reached with "dummy" only when it was asked for by name; it can't give a context, so it is
    // refused here with a clearer message.
    if (driver && std::strcmp(driver, "dummy") == 0) {
        error = "no display: the dummy video driver has no OpenGL ES";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Game controllers are welcome but not needed.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Keeps SDL from making finger events out of mouse clicks, which would feed each click twice.
    // feedSdlEvent drops the copies made the other way round.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // These attributes must be set before the window is created, because SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          o.width, o.height, flags);
    if (!window) {
        error = fmt::format("no window: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = fmt::format("no OpenGL ES 3.0 context: {}", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Creating a context can succeed with a different kind than requested, so the result is
    // checked. epoxy reports versions as ten times the major plus the minor: 30 is 3.0.
    if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30) {
        // The version string must be read while the context still exists.
        error = fmt::format("no OpenGL ES 3.0 context: the driver gave {}",
                            reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // From here the Window owns both handles, and its destructor replaces the cleanup by hand
    // above.
    auto made = std::make_unique<Window>(Passkey{}, window, context);
    made->setVsync(o.vsync);
    return made;
}

Window::Window(Passkey, SDL_Window* window, void* context) : window_(window), context_(context) {
    // Needs the context to be current on this thread, which creating it in open() has done.
    glVersion_ = reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

// Order matters: fences belong to the context, so they are deleted first, then the context, then
// its window, and the SDL subsystems last.
Window::~Window() {
    const DriverAllocations ignoredByLeakChecks;
    for (void* fence : queued_)
        if (fence) glDeleteSync(static_cast<GLsync>(fence));
    for (SDL_GameController* c : controllers_)
        SDL_GameControllerClose(c);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(window_);
    // Subsystems count their users, so another window of the process keeps working.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Must be called on the thread where this window's context is current, because sharing is with the
// current context. Null means that no shared context could be had, so callers need a way to work
// without one.
std::unique_ptr<SharedGlContext> Window::makeSharedContext() {
#ifdef __EMSCRIPTEN__
    return nullptr;
#else
    const DriverAllocations ignoredByLeakChecks;
    SDL_Window* hidden = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!hidden) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(hidden); // made current here
    // Reset at once, or contexts created later would share by accident.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating the hidden context took over this thread; without this line, later drawing would go
    // to the hidden window. It runs before the failure check so that both outcomes leave the
    // window's context current.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (!context) {
        SDL_DestroyWindow(hidden);
        return nullptr;
    }
    return std::make_unique<HiddenWindowContext>(hidden, context);
#endif
}

void Window::setVsync(bool on) {
    // Adaptive sync first where the driver has it, then plain vsync; without either frames just run free.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::setIcon(const unsigned char* rgba, int width, int height) {
    // The surface borrows the caller's pixels instead of copying them, so `rgba` must stay valid
    // through this call and hold width * 4 bytes per row. SDL only reads them here, which makes
    // the const_cast harmless.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height,
                                                           32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    // Frees the surface but not the borrowed pixels; the window keeps its own copy of the icon.
    SDL_FreeSurface(icon);
}

const char* Window::videoDriver() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "none";
}

glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimized window reports no area whatever SDL says; updateSize ignores that size, so the
    // layout from before is kept.
    if (minimized_) return {0, 0};
    return {w, h};
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
#ifndef __EMSCRIPTEN__
    // A driver that draws on the CPU (Mesa's llvmpipe) takes frames as fast as they come and keeps every
    // queued one with its binned triangles, and the room it took for them, for good: tens of megabytes
    // when the game runs ahead of it, and a late picture. So the frame `framesQueued` before this one must
    // be done before the next is drawn; the drawing of the frames since overlaps the game's work. (A
    // browser paces its frames itself, and WebGL waits on a fence for no time at all.)
    void*& slot = queued_[nextQueued_];
    if (slot) {
        constexpr GLuint64 oneSecond = 1000000000;
        // The flush bit makes sure the fence has been sent to the driver, as waiting on an unsent
        // one might never end. After a second the wait is given up, so a stuck driver slows the
        // game instead of freezing it.
        glClientWaitSync(static_cast<GLsync>(slot), GL_SYNC_FLUSH_COMMANDS_BIT, oneSecond);
        glDeleteSync(static_cast<GLsync>(slot));
    }
    slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    nextQueued_ = (nextQueued_ + 1) % framesQueued;
#endif
}

// SDL can report one resize through two events; the second finds the same size and returns before
// causing another layout.
void Window::updateSize(Engine& engine) {
    const glm::ivec2 size = drawableSize();
    if (size.x < 1 || size.y < 1 || size == lastSize_) return;
    lastSize_ = size;
    engine.service<Ui>().setScreenSize(glm::vec2(size)); // the Device's screen, and a new layout
}

// Minimizing usually brings a focus loss as well, and the Device hears of it once.
void Window::setFocus(Engine& engine, bool focused) {
    if (focused_ == focused) return;
    focused_ = focused;
    engine.service<Device>().setFocused(focused);
}

// Inside the loop `continue` marks an event as dealt with, while `break` out of the switch lets it
// go on to feedSdlEvent.
void Window::pumpEvents(Engine& engine) {
    // Gives the engine its screen size before the first event is converted with it.
    if (lastSize_.x == 0) updateSize(engine);
    Input& input = engine.service<Input>();
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            closeRequested_ = true;
            continue;
        case SDL_APP_WILLENTERBACKGROUND:
            setFocus(engine, false);
            continue;
        case SDL_APP_DIDENTERFOREGROUND:
            setFocus(engine, true);
            continue;
        case SDL_KEYDOWN:
            // The window's own keys: F11 and Alt+Enter switch to and from the full screen.
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                 (e.key.keysym.mod & KMOD_ALT))) {
                // Without the repeat check, holding the key would flip the mode over and over.
                if (!e.key.repeat) setFullscreen(!fullscreen());
                continue;
            }
            break;
        case SDL_KEYUP:
            // The release is held back too, since Input never saw the press.
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                 (e.key.keysym.mod & KMOD_ALT)))
                continue;
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // When a controller is added, `which` is a device index; when one is removed it is an
            // instance id, which is why the removal below compares instance ids. An open
            // controller is what makes SDL send its button and axis events.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.push_back(c);
            continue;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (std::size_t i = 0; i < controllers_.size(); ++i)
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers_[i])) ==
                    e.cdevice.which) {
                    SDL_GameControllerClose(controllers_[i]);
                    controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
                    // Leaves the loop right after the erase, which has shifted the later entries.
                    break;
                }
            continue;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != SDL_GetWindowID(window_)) continue; // a hidden one (makeSharedContext)
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized_ = true;
                // Being restored does not give the focus back by itself; that waits for
                // FOCUS_GAINED.
                setFocus(engine, false);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                // Must come before updateSize, which would otherwise see a size of 0 and skip the
                // update.
                minimized_ = false;
                updateSize(engine);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                // Refreshed so that mouse events later in the same batch are scaled by the new
                // window size.
                SDL_GetWindowSize(window_, &windowW, &windowH);
                updateSize(engine);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                setFocus(engine, false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                setFocus(engine, true);
                break;
            default:
                break;
            }
            continue;
        default:
            break;
        }
        // Read for each event, since a resize earlier in this loop may have changed the screen. A
        // 640 x 360 window with 1280 x 720 pixels gives a scale of 2; the max() avoids dividing by
        // zero.
        const Device& device = engine.service<Device>();
        const glm::ivec2 screen{device.screenWidth(), device.screenHeight()};
        const glm::vec2 scale{static_cast<float>(screen.x) / static_cast<float>(std::max(windowW, 1)),
                              static_cast<float>(screen.y) / static_cast<float>(std::max(windowH, 1))};
        feedSdlEvent(e, input_, input, screen, scale);
    }
}
