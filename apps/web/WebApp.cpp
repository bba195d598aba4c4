#include "apps/web/WebApp.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "game/GameCommands.h"
#include "game/register.h"
#include "platform/audio/Audio.h"
#include "platform/audio/openal/OpenAlAudioBackend.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoredSettings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

// clang-format off
// What the page shows while the main menu loads, and when the canvas offers no WebGL2.
EM_JS(void, pageProgress, (float fraction), {
    if (Module.onLoadProgress) Module.onLoadProgress(fraction);
});
EM_JS(void, pageNoWebGl2, (), {
    if (Module.onNoWebGL2) Module.onNoWebGL2();
});
EM_JS(void, pageAnnounce, (WebApp* app), {
    Module.shorelineApp = app;
});
// clang-format on

// The longest step of game time one animation frame may take: a tab that was hidden for a minute resumes
// with one ordinary frame, not a minute's worth of physics.
static constexpr double longestFrameSeconds = 0.1;
static constexpr const char* settingsFolder = "/save";

/** The SDL window on the page's canvas and its GL context. */
struct WebApp::Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int width = 0, height = 0;

    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

WebApp::WebApp() : save_(settingsFolder) {
    pageAnnounce(this);
}

WebApp::~WebApp() = default;

bool WebApp::start() {
    window_ = std::make_unique<Window>();
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::printf("shoreline: no window: %s\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_->window =
        SDL_CreateWindow("Shoreline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_->window) window_->context = SDL_GL_CreateContext(window_->window);
    if (!window_->context) {
        std::printf("shoreline: no WebGL2: %s\n", SDL_GetError());
        pageNoWebGl2();
        return false;
    }

    EngineOptions options;
    options.consoleLog = true;
    options.seed = std::nullopt;
    options.contentDir = "/content";
    options.registerTypes = registerAllTypes;
    const bool stored = save_.state() == BrowserSave::State::Ready;
    options.storePath = stored ? std::string(settingsFolder) + "/settings.db" : ":memory:";
    engine_ = std::make_unique<Engine>(options);
    if (!stored)
        engine_->log.warning(fmt::format(
            "no browser storage ({}): progress is kept only until the page closes", save_.problem()));
    commitsSeen_ = engine_->store().commitCount();

    std::string why;
    if (std::unique_ptr<OpenAlAudioBackend> speakers = OpenAlAudioBackend::open(&why))
        engine_->service<Audio>().useBackend(std::move(speakers));
    else
        engine_->log.warning("no sound: " + why);
    engine_->service<Device>().setWindowed(true);
    followCanvas();

    runner_ = std::make_unique<ScenarioRunner>(*engine_);
    registerGameCommands(*runner_);

    menuLoad_ = engine_->service<SceneManager>().loadAsync(0);
    if (menuLoad_->failed()) engine_->log.warning("the main menu does not load: " + menuLoad_->error());
    return true;
}

void WebApp::followCanvas() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_->window, &w, &h);
    if (w == window_->width && h == window_->height) return;
    window_->width = w;
    window_->height = h;
    if (w > 0 && h > 0) engine_->service<Device>().setScreenSize(w, h);
}

void WebApp::pumpEvents() {
    Input& input = engine_->service<Input>();
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_->window, &windowW, &windowH);
    // Mouse positions come in page pixels; the engine's screen is in canvas pixels (page pixels times the
    // device pixel ratio). Finger positions come as fractions of the canvas and need nothing.
    const float sx = windowW > 0 ? static_cast<float>(window_->width) / static_cast<float>(windowW) : 1.0f;
    const float sy = windowH > 0 ? static_cast<float>(window_->height) / static_cast<float>(windowH) : 1.0f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
            e.button.x = static_cast<int>(static_cast<float>(e.button.x) * sx);
            e.button.y = static_cast<int>(static_cast<float>(e.button.y) * sy);
        } else if (e.type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(static_cast<float>(e.motion.x) * sx);
            e.motion.y = static_cast<int>(static_cast<float>(e.motion.y) * sy);
        }
        input.handleSdlEvent(e);
    }
}

void WebApp::frame() {
    if (stopped_) return;
    if (!engine_) {
        if (save_.state() == BrowserSave::State::Loading) return; // the browser is still reading the saves
        if (!start()) {
            stopped_ = true;
            emscripten_cancel_main_loop();
            return;
        }
        lastMs_ = emscripten_get_now();
    }
    const double now = emscripten_get_now();
    const double seconds = std::clamp((now - lastMs_) / 1000.0, 0.0, longestFrameSeconds);
    lastMs_ = now;

    followCanvas();
    pumpEvents();
    const bool menuWasUp = menuLoad_ && menuLoad_->isDone();
    engine_->runFrame(static_cast<float>(seconds));
    draw();

    if (menuLoad_) {
        if (menuWasUp && !menuShown_) {
            menuShown_ = true;
            engine_->log.info(
                fmt::format("shoreline: main menu first frame after {:.0f} ms", emscripten_get_now()));
            pageProgress(1.0f);
        } else if (!menuShown_) {
            pageProgress(menuLoad_->progress());
        }
    }
    afterFrame();
    // An exponential average over about 60 frames.
    const double cost = emscripten_get_now() - now;
    frameCostMs_ = frameCostMs_ == 0.0 ? cost : frameCostMs_ + (cost - frameCostMs_) / 60.0;
}

void WebApp::afterFrame() {
    // Every commit of the stored settings is copied into the browser's storage.
    const std::uint64_t commits = engine_->store().commitCount();
    if (commits != commitsSeen_) {
        commitsSeen_ = commits;
        save_.sync();
    }
    // A failing write is said once (per distinct reason), not every frame.
    const std::string& problem = save_.state() == BrowserSave::State::Ready ? save_.problem() : saveWarning_;
    if (problem != saveWarning_) {
        if (!problem.empty())
            engine_->log.warning("progress not saved in the browser: " + problem + "; the game plays on");
        saveWarning_ = problem;
    }
}

void WebApp::draw() {
    // Until the renderer draws the scene, the canvas shows the sky's colour so that a frame is visible.
    glViewport(0, 0, window_->width, window_->height);
    glClearColor(0.35f, 0.62f, 0.86f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window_->window);
}

const std::string& WebApp::probe(const std::string& script) {
    reply_.clear();
    if (!runner_) {
        reply_ = "the game has not started";
        return reply_;
    }
    std::ostringstream err;
    if (runner_->runText(script, "probe", err) != ScenarioRunner::passed) reply_ = err.str();
    return reply_;
}

const std::string& WebApp::position(const std::string& object) {
    reply_.clear();
    if (!runner_) return reply_;
    if (SceneObject* o = runner_->lookUp(object)) {
        const glm::vec3 p = o->transform.position();
        reply_ = fmt::format("{} {} {} {}", p.x, p.y, p.z, o->transform.eulerAngles().y);
    }
    return reply_;
}

const std::string& WebApp::screenPoint(const std::string& object) {
    reply_.clear();
    if (!runner_) return reply_;
    SceneObject* o = runner_->lookUp(object);
    const RectTransform* rect = o ? o->get<RectTransform>() : nullptr;
    if (rect) {
        const glm::vec2 p = engine_->service<Ui>().screenPointOf(*rect, rect->rect().center());
        reply_ = fmt::format("{} {}", p.x, p.y);
    }
    return reply_;
}
