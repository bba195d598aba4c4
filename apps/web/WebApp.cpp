#include "apps/web/WebApp.h"

#include <SDL.h>
#include <emscripten.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "game/GameCommands.h"
#include "game/GameEngine.h"
#include "game/SaveTransfer.h"
#include "platform/adservices/AdServices.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/gles3/GlesRenderer.h"
#include "platform/input/Input.h"
#include "platform/openal/OpenAlAudioBackend.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/window/WindowPresenter.h"
#include "progress/GhostStore.h"
#include "progress/Progress.h"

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
    if (Module.onAnnounce) Module.onAnnounce(app);
});
// The page's debug mode (?debug in its address): ordinary log lines reach the console only then.
EM_JS(int, pageDebug, (), {
    return Module.shorelineDebug ? 1 : 0;
});
// The main menu's first frame, N ms from the start of the page.
EM_JS(void, pageMenuShown, (double ms), {
    Module.menuFirstFrameMs = ms;
    if (Module.onMenuShown) Module.onMenuShown(ms);
});
// A problem the player should know about (no browser storage), shown on the page.
EM_JS(void, pageNotice, (const char* text), {
    if (Module.onNotice) Module.onNotice(UTF8ToString(text));
});
// The save as a file: the page downloads the text, or opens its file picker (the tap that asked for it lets
// the page open one) and hands the picked file back through Module.importSaveFile.
EM_JS(void, pageDownloadSave, (const char* name, const char* text), {
    if (Module.downloadSave) Module.downloadSave(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, pagePickSave, (), {
    if (Module.pickSave) Module.pickSave();
});
// clang-format on

// The longest step of game time one animation frame may take: a tab that was hidden for a minute resumes
// with one ordinary frame, not a minute's worth of physics.
static constexpr double longestFrameSeconds = 0.1;
static constexpr const char* settingsFolder = "/save";
// The most pixels the 3D view is drawn with: about an 844 x 390 phone screen at a pixel ratio of 2. A denser
// screen draws the 3D view at this size and scales it up; the widgets keep the full resolution.
static constexpr long threeDPixelBudget = 1688L * 780;
// How long opening the browser's storage may take before the game starts without it.
static constexpr int storageTimeoutMs = 10000;
// The name the page gives an exported save.
static constexpr const char* saveFileName = "shoreline-save.json";
// The longest reason of a refused import the options screen shows whole (its message has two short lines).
static constexpr std::size_t maxReasonChars = 60;

WebApp::WebApp() : save_(settingsFolder, storageTimeoutMs) {
    pageAnnounce(this);
}

WebApp::~WebApp() = default;

bool WebApp::start() {
    GameEngineOptions options;
    // The page's console shows the engine's warnings (console.warn); its ordinary lines stay in the capture
    // unless the page is in debug mode.
    options.consoleLog = true;
    options.consoleLevel = pageDebug() != 0 ? LogLine::Level::Info : LogLine::Level::Warning;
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
    engine_->service<WindowPresenter>().renderer()->setPixelBudget(threeDPixelBudget);
    // The stored picture quality (the options screen's), which the window service applies every frame.
    engine_->service<Device>().setLowQuality(engine_->store().getInt(ProgressKeys::optQuality, 1) == 0);
    if (!stored) {
        const std::string text = fmt::format(
            "no browser storage ({}): progress is kept only until the page closes", save_.problem());
        engine_->log.warning(text);
        pageNotice(text.c_str());
    }
    commitsSeen_ = engine_->store().commitCount();

    if (std::unique_ptr<OpenAlAudioBackend> speakers = OpenAlAudioBackend::open(&why))
        engine_->service<Audio>().useBackend(std::move(speakers));
    else
        engine_->log.warning("no sound: " + why);
    engine_->service<Device>().setWindowed(true);
    engine_->service<Device>().setDesktop(!pageHasTouch());
    engine_->service<Device>().setSaveFiles({[this] { exportSave(); }, [] { pagePickSave(); }});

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
            const double ms = emscripten_get_now();
            engine_->log.info(fmt::format("shoreline: main menu first frame after {:.0f} ms", ms));
            pageProgress(1.0f);
            pageMenuShown(ms);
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
    syncCommits();
    // A level's car: the pose the phone is held in as it appears is the tilt steering's straight ahead.
    if (!car_ && engine_->service<SceneManager>().activeIndex() >= 1) {
        car_ = engine_->findFirst<VehicleController>();
        if (car_) tilt_.calibrate();
    }
    // A failing write is said once (per distinct reason), not every frame.
    const std::string& problem = save_.state() == BrowserSave::State::Ready ? save_.problem() : saveWarning_;
    if (problem != saveWarning_) {
        if (!problem.empty())
            engine_->log.warning("progress not saved in the browser: " + problem + "; the game plays on");
        saveWarning_ = problem;
    }
}

void WebApp::syncCommits() {
    // Every commit of the stored settings is copied into the browser's storage.
    const std::uint64_t commits = engine_->store().commitCount();
    if (commits != commitsSeen_) {
        commitsSeen_ = commits;
        save_.sync();
    }
}

void WebApp::exportSave() {
    const GhostStore ghosts(engine_->store().path());
    const std::string text = SaveTransfer::exportSave(engine_->store(), ghosts);
    pageDownloadSave(saveFileName, text.c_str());
    engine_->service<Device>().setSaveMessage("Save exported as " + std::string(saveFileName));
}

bool WebApp::importSaveFile(const std::string& path) {
    if (!engine_ || stopped_) return false;
    Device& device = engine_->service<Device>();
    std::string text, why;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::remove(path.c_str()); // the picked file's copy is not kept
    if (!in) {
        device.setSaveMessage("Not imported: the file could not be read");
        return false;
    }
    text = bytes.str();
    engine_->store().commit(); // what the game wrote before the import is not mixed into it
    GhostStore ghosts(engine_->store().path());
    if (!SaveTransfer::importSave(text, engine_->store(), ghosts, why)) {
        engine_->log.warning("save not imported: " + why);
        // The screen has two short lines for it; the console has the whole reason.
        if (why.size() > maxReasonChars) why = why.substr(0, maxReasonChars - 3) + "...";
        device.setSaveMessage("Not imported: " + why);
        return false;
    }
    engine_->log.info("shoreline: save imported");
    device.setSaveMessage("Save imported");
    save_.sync(); // the ghosts too, which no commit count shows
    commitsSeen_ = engine_->store().commitCount();
    return true;
}

void WebApp::flushSave() {
    if (!engine_ || handedOver_) return;
    engine_->store().commit(); // writes made between two frames (a probe's) go too
    syncCommits();
}

void WebApp::handOver() {
    if (handedOver_) return;
    flushSave();
    handedOver_ = true;
    stopped_ = true;
    save_.stop(); // the write under way (and one asked for before this) still lands; nothing after it
    if (engine_) engine_->service<Audio>().setListenerVolume(0.0f);
}

void WebApp::setSafeArea(int left, int right, int top, int bottom) {
    if (engine_) engine_->service<Device>().setSafeInsets({left, right, top, bottom});
}

void WebApp::tiltReading(double beta, double gamma, double screenAngle) {
    if (!engine_ || stopped_) return;
    const int percent = tiltSensitivityPercent(engine_->store()); // the options screen's Tilt button sets it
    tilt_.sensitivity = static_cast<float>(percent) / 100.0f;
    engine_->service<Input>().setTilt(tilt_.read(beta, gamma, screenAngle));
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

const std::string& WebApp::screenRect(const std::string& object) {
    reply_.clear();
    if (!runner_) return reply_;
    SceneObject* o = runner_->lookUp(object);
    const RectTransform* rect = o ? o->get<RectTransform>() : nullptr;
    if (rect && o->activeInHierarchy()) {
        const Ui& ui = engine_->service<Ui>();
        const glm::vec2 a = ui.screenPointOf(*rect, rect->rect().min);
        const glm::vec2 b = ui.screenPointOf(*rect, rect->rect().max());
        reply_ = fmt::format("{} {} {} {}", std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                             std::max(a.y, b.y));
    }
    return reply_;
}
