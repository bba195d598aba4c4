/*
 * Gives scene tests a temporary content folder, a registry filled with test behaviours, and
 * helpers that turn scene text into results. loadText and problemsOf build through the same
 * SceneManager call, but only loadText installs the scene in the engine; problemsOf drops it and
 * keeps the error text. The log helpers then read what the engine logged, including the "created "
 * lines that SceneTestProbe writes.
 */
#include "tests/scene/SceneTestKit.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

SceneTestContent::SceneTestContent() {
    const std::string pattern = (std::filesystem::temp_directory_path() / "shoreline-scene-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp needs a writable, null-terminated buffer, because it replaces the six X characters
    // in place; the buffer holds the real folder name afterwards.
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    top_ = buffer.data();
    path_ = top_ + "/content";
    std::filesystem::create_directories(path_);
}

SceneTestContent::~SceneTestContent() {
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(top_, ec);
}

void SceneTestContent::write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void SceneTestProbe::onCreate() {
    logInfo("created " + object().path());
}

GameEngineOptions SceneTest::makeOptions(const std::string& contentDir) {
    GameEngineOptions o;
    o.contentDir = contentDir;
    return o;
}

// The behaviours must be registered before a test builds scene text that uses these names.
SceneTest::SceneTest() {
    engine.registry.add<SceneTestMarker>("Marker");
    engine.registry.add<SceneTestMover>("Mover");
    engine.registry.add<SceneTestSpawner>("Spawner");
    engine.registry.add<SceneTestProbe>("Probe");
}

Scene& SceneTest::loadText(const std::string& text) {
    std::string error;
    std::unique_ptr<Scene> scene =
        scenes.buildSceneFromText(text, "content/scenes/Test.json", "Test", 7, &error);
    // EXPECT does not stop the test, so after a refusal the engine's current scene is returned
    // unchanged.
    EXPECT_TRUE(scene) << error;
    if (scene) engine.replaceScene(std::move(scene));
    return engine.activeScene();
}

std::vector<std::string> SceneTest::problemsOf(const std::string& text) {
    std::string error;
    std::unique_ptr<Scene> scene =
        scenes.buildSceneFromText(text, "content/scenes/Test.json", "Test", 7, &error);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at newlines: "a\nb" gives "a" (end 1, next start 2), then "b" (end 3, next start 4,
    // past size 3). An empty error gives no lines.
    while (!error.empty() && start <= error.size()) {
        const std::size_t end = std::min(error.find('\n', start), error.size());
        lines.push_back(error.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(scene == nullptr, !lines.empty()) << "a scene is refused exactly when it has problems";
    return lines;
}

std::vector<std::string> SceneTest::warnings() const {
    std::vector<std::string> out;
    for (const LogLine& l : engine.log.lines())
        if (l.level == LogLine::Level::Warning) out.push_back(l.text);
    return out;
}

bool SceneTest::anyProbeCreated() const {
    for (const LogLine& l : engine.log.lines())
        if (l.text.rfind("created ", 0) == 0) return true;
    return false;
}

SceneObject& SceneTest::object(const std::string& path) {
    SceneObject* o = engine.findObject(path);
    // Throwing ends the test at once, so callers never get a null reference.
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
}
