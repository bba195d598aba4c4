/*
 * Describes how a run ended and replays recorded runs to see whether they come out the same.
 * noteRunSetup stores the device and game settings in the recording, and describeRunEnd supplies
 * its closing lines. replayRecordedRun reads such a file, applies those settings to a new engine,
 * plays the inputs and compares both the trace hash and the closing lines. The two file helpers
 * report failure through their return value and an error text.
 */
#include "game/RunReplay.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "flow/DeveloperControls.h"
#include "flow/GamePlayControl.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/replay/RunRecorder.h"
#include "platform/replay/RunRecording.h"
#include "platform/replay/RunReplayer.h"
#include "platform/scene/SceneManager.h"
#include "progress/Progress.h"
#include "vehicles/PlayerControl.h"

// Replays compare these lines as exact text, so a change of wording, order or decimals makes
// existing recordings differ. Differences too small for three decimals don't show here and are
// left to the trace hash. The countdown and player lines appear only when the scene has them.
std::vector<std::string> describeRunEnd(Engine& engine, long frames) {
    std::vector<std::string> lines;
    SceneManager& scenes = engine.service<SceneManager>();
    lines.push_back(fmt::format("scene {} ({})", engine.activeScene().name(), scenes.activeIndex()));
    lines.push_back(fmt::format("{} frames, {:.3f} s of game time", frames, engine.clock.time()));
    lines.push_back(fmt::format("levelClear {}, gameOver {}", GamePlayControl::levelClear(engine),
                                GamePlayControl::gameOver(engine)));
    if (const GamePlayControl* control = engine.findFirst<GamePlayControl>(); control && control->timedLevel)
        lines.push_back(fmt::format("countdown {:.3f} s", control->levelTime));
    if (PlayerControl* setup = engine.findFirst<PlayerControl>(); setup && setup->vehicle()) {
        const glm::vec3 at = setup->vehicle()->transform.position();
        lines.push_back(fmt::format("player at ({:.3f}, {:.3f}, {:.3f})", at.x, at.y, at.z));
    }
    lines.push_back(fmt::format("coins {}", engine.store().getInt(ProgressKeys::money)));
    return lines;
}

// `text` is set only on success. Binary mode keeps the bytes as they are on every platform.
bool readFileWhole(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot read {}: {}", path, std::strerror(errno));
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeFileWhole(const std::string& path, const std::string& text, std::string& error) {
    // The text goes to a neighbouring file first and takes the real name only when complete, so a
    // failed write leaves an earlier file at `path` as it was.
    const std::string partial = path + ".partial";
    {
        // The stream lives in its own block so that the file is closed before the rename.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = fmt::format("cannot write {}: {}", path, std::strerror(errno));
            return false;
        }
        out << text;
        // Pushes buffered text out now, so that a full disk shows in the test below; the
        // destructor would not report it.
        out.flush();
        if (!out) {
            error = fmt::format("cannot write {}", path);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        error = fmt::format("cannot write {}: {}", path, ec.message());
        return false;
    }
    return true;
}

void noteRunSetup(Engine& engine, bool timedAds) {
    RunRecorder* recorder = engine.findService<RunRecorder>();
    // An engine without a recorder has nothing to note.
    if (!recorder) return;
    RunRecording& run = recorder->run();
    const Device& device = engine.service<Device>();
    run.screenWidth = device.screenWidth();
    run.screenHeight = device.screenHeight();
    run.desktop = device.desktop();
    run.developer = DeveloperControls::enabled(engine);
    run.timedAds = timedAds;
}

// Returns 0 only when the run played the same, and 1 for a difference or for a file that can't be
// read, parsed or played.
int replayRecordedRun(const std::function<std::unique_ptr<Engine>(bool timedAds)>& makeEngine,
                      const std::string& path, std::ostream& out, std::ostream& err) {
    std::string text, error;
    if (!readFileWhole(path, text, error)) {
        err << "shoreline replay: " << error << '\n';
        return 1;
    }
    RunRecording recording;
    if (!RunRecording::read(text, recording, error)) {
        err << fmt::format("shoreline replay: {}: {}\n", path, error);
        return 1;
    }
    // The recording is read before the engine is made because timedAds is needed to build it.
    std::unique_ptr<Engine> engine = makeEngine(recording.timedAds);
    engine->log.setConsole(false);
    Device& device = engine->service<Device>();
    // A recording without a full screen size leaves the device's own.
    if (recording.screenWidth > 0 && recording.screenHeight > 0)
        device.setScreenSize(recording.screenWidth, recording.screenHeight);
    device.setDesktop(recording.desktop);
    DeveloperControls::enable(*engine, recording.developer);
    RunReplayer& replayer = engine->service<RunReplayer>();
    if (!replayer.play(recording, error)) {
        err << fmt::format("shoreline replay: {}: {}\n", path, error);
        return 1;
    }
    // Uses the recording's frame count, so the frames line can match the one written when it was
    // made.
    const std::vector<std::string> end = describeRunEnd(*engine, static_cast<long>(recording.frames.size()));
    for (const std::string& line : end)
        out << line << '\n';
    const std::string hash = replayer.trace().hex();
    bool same = hash == recording.hash;
    if (same)
        out << fmt::format("trace {}: the same as the recording\n", hash);
    else
        out << fmt::format("trace {}: the recording's was {}\n", hash, recording.hash);
    // A recording without closing lines is judged by its hash alone. Otherwise both must match,
    // and an equal hash doesn't excuse different lines.
    if (!recording.end.empty() && recording.end != end) {
        same = false;
        out << "the recording ended otherwise:\n";
        for (const std::string& line : recording.end)
            out << "  " << line << '\n';
    }
    // These counts help explain a difference but don't change the verdict themselves.
    if (replayer.missingInputs() || replayer.unusedInputs())
        out << fmt::format("{} physics steps found no recorded input, {} recorded inputs were left over\n",
                           replayer.missingInputs(), replayer.unusedInputs());
    if (!same) err << fmt::format("shoreline replay: {} did not play the same as it was recorded\n", path);
    return same ? 0 : 1;
}
