#include "platform/window/WindowPresenter.h"

#include <chrono>
#include <fmt/format.h>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/PngWriter.h"

namespace {
double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

WindowPresenter::WindowPresenter(Engine& engine) : EngineService(engine) {}

WindowPresenter::~WindowPresenter() {
    close();
}

bool WindowPresenter::open(const WindowOptions& options, std::string& error) {
    if (window_) return true;
    const DriverAllocations ignoredByLeakChecks; // the driver's own, made while shaders compile
    window_ = Window::open(options, error);
    if (!window_) return false;
    renderer_ = std::make_unique<GlesRenderer>(engine());
    renderer_->setProgramCacheFolder(programCacheFolder_);
    // The renderer's programs are compiled and first drawn on worker threads of their own while the start
    // goes on, in the quality the first frame is drawn at.
    Device& device = engine().service<Device>();
    renderer_->setQuality(device.lowQuality() ? RenderQuality::Low : RenderQuality::High);
#ifndef __EMSCRIPTEN__ // a browser has no threads for it: the programs are compiled at their first use
    renderer_->setWarmup([this] { return window_->makeSharedContext(); }, warmupThreads_);
#else
    (void)warmupThreads_;
#endif
    if (!renderer_->init(error)) {
        renderer_.reset();
        window_.reset();
        return false;
    }
    device.setWindowed(true);
    // The runner's `capture` reads back what this window drew last.
    device.setFrameReader(
        [this](int w, int h, std::vector<std::uint8_t>& rgba) { return renderer_->readPixels(w, h, rgba); });
    window_->pumpEvents(engine()); // the first size, so that the first frame lays out for the window
    return true;
}

void WindowPresenter::close() {
    const DriverAllocations ignoredByLeakChecks;
    if (Device* device = engine().findService<Device>()) device->setFrameReader({});
    renderer_.reset(); // GL objects go while the context lives
    window_.reset();
}

void WindowPresenter::draw() {
    if (!window_) return;
    window_->pumpEvents(engine());
    // Out of focus the game is silent; the listener's own volume comes back with the focus.
    if (window_->focused() == mutedForFocus_) {
        mutedForFocus_ = !window_->focused();
        Audio& audio = engine().service<Audio>();
        audio.backend().setListenerVolume(mutedForFocus_ ? 0.0f : audio.listenerVolume());
    }
    const RenderQuality quality =
        engine().service<Device>().lowQuality() ? RenderQuality::Low : RenderQuality::High;
    if (renderer_->quality() != quality) renderer_->setQuality(quality);
    const glm::ivec2 size = window_->drawableSize();
    if (size.x < 1 || size.y < 1) return; // minimised: nothing to draw into
    {
        // llvmpipe compiles new shader variants while it draws (a new texture or mesh layout, a first
        // shadow pass); what it keeps of them is the driver's, not the game's.
        const DriverAllocations ignoredByLeakChecks;
        renderer_->drawFrame(size);
    }
    engine().service<Device>().writePendingScreenshots();
    if (pacing_ > 0.0f) {
        const double wait = lastShown_ + static_cast<double>(pacing_) - now();
        if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    window_->swap();
    lastShown_ = now();
    ++framesDrawn_;
}

void runWindowLoop(Engine& engine, const WindowLoopOptions& options) {
    WindowPresenter& screen = engine.service<WindowPresenter>();
    Device& device = engine.service<Device>();
    double last = now() - 1.0 / 60.0;
    std::int64_t frames = 0;
    while (!screen.closeRequested() && !device.quitRequested()) {
        // The player's options may change the frame rate while the game runs.
        const int fps = device.frameRate() > 0 ? device.frameRate() : options.fps;
        const double step = fps > 0 ? 1.0 / fps : 0.0;
        const double start = now();
        // A long stall (a debugger, a dragged window) counts as a tenth of a second at most.
        const double elapsed = std::min(start - last, 0.1);
        last = start;
        engine.runFrame(static_cast<float>(elapsed));
        if (options.maxFrames > 0 && ++frames >= options.maxFrames) break;
        const Window* w = screen.window();
        if (w && w->minimized()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            continue;
        }
        if (step > 0.0) {
            const double wait = start + step - now();
            if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
}
