#include "apps/web/WebApp.h"

#include <SDL.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "game/GameCommands.h"
#include "game/GameEngine.h"
#include "platform/adservices/AdServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/openal/OpenAlAudioBackend.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoredSettings.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/window/WindowPresenter.h"

// clang-format off
// What the page shows while the main menu loads, and when the canvas offers no WebGL2.
EM_JS(void, pageProgress, (float fraction), {
    if (Module.onLoadProgress) Module.onLoadProgress(fraction);
});
EM_JS(void, pageNoWebGl2, (), {
    if (Module.onNoWebGL2) Module.onNoWebGL2();
});
// A page without a touch screen is played with keys and a mouse, as on a desktop.
EM_JS(int, pageHasTouch, (), {
    return (navigator.maxTouchPoints || 0) > 0 || ('ontouchstart' in window) ? 1 : 0;
});
EM_JS(void, pageAnnounce, (WebApp* app), {
    Module.shorelineApp = app;
});
// clang-format on

// The longest step of game time one animation frame may take: a tab that was hidden for a minute resumes
// with one ordinary frame, not a minute's worth of physics.
static constexpr double longestFrameSeconds = 0.1;
static constexpr const char* settingsFolder = "/save";

WebApp::WebApp() : save_(settingsFolder) {
    pageAnnounce(this);
}

WebApp::~WebApp() = default;

bool WebApp::start() {
    GameEngineOptions options;
    // The page's console shows the engine's warnings (console.warn); its ordinary lines stay in the capture.
    options.consoleLog = true;
    options.consoleLevel = LogLine::Level::Warning;
    options.seed = std::nullopt;
    options.contentDir = "/content";
    const bool stored = save_.state() == BrowserSave::State::Ready;
    options.storePath = stored ? std::string(settingsFolder) + "/settings.db" : ":memory:";
    // The player's game: ads play in real time on the screen.
    options.adMode = AdServices::Mode::Timed;
    engine_ = makeGameEngine(options);

    // The window is the page's canvas (SDL2 finds it as Module.canvas), with a WebGL2 context; the keys
    // go to the canvas only, so that the rest of the page keeps its own.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    std::string why;
    if (!engine_->service<WindowPresenter>().open(WindowOptions{}, why)) {
        std::printf("shoreline: no WebGL2: %s\n", why.c_str());
        pageNoWebGl2();
        return false;
    }
    if (!stored)
        engine_->log.warning(fmt::format(
            "no browser storage ({}): progress is kept only until the page closes", save_.problem()));
    commitsSeen_ = engine_->store().commitCount();

    if (std::unique_ptr<OpenAlAudioBackend> speakers = OpenAlAudioBackend::open(&why))
        engine_->service<Audio>().useBackend(std::move(speakers));
    else
        engine_->log.warning("no sound: " + why);
    engine_->service<Device>().setWindowed(true);
    engine_->service<Device>().setDesktop(!pageHasTouch());

    runner_ = std::make_unique<ScenarioRunner>(*engine_);
    registerGameCommands(*runner_);

    menuLoad_ = engine_->service<SceneManager>().loadAsync(0);
    if (menuLoad_->failed()) engine_->log.warning("the main menu does not load: " + menuLoad_->error());
    return true;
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

    const bool menuWasUp = menuLoad_ && menuLoad_->isDone();
    engine_->runFrame(static_cast<float>(seconds)); // its last step draws, through the window service

    if (menuLoad_) {
        if (menuWasUp && !menuShown_) {
            menuShown_ = true;
            const std::string line =
                fmt::format("shoreline: main menu first frame after {:.0f} ms", emscripten_get_now());
            engine_->log.info(line);
            std::printf("%s\n", line.c_str()); // for the page and its tests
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
