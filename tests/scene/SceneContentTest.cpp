// The content that ships: the worked example of docs/scenes.md and the committed build list and scenes.
#include "game/register.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TestEngine.h"

#include <fstream>
#include <map>
#include <sstream>

namespace {
// The files of the docs' worked example: each ```json block right after a line "File `content/PATH`:".
std::map<std::string, std::string> docExampleFiles() {
    // If the docs can't be opened, the first getline fails and the map comes back empty, which the
    // size check in the test reports.
    std::ifstream in(std::string(SHORELINE_TEST_DIR) + "/../docs/scenes.md");
    std::map<std::string, std::string> files;
    std::string line, pending, block;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (inBlock) {
            if (line == "```") {
                // A block is stored only once its closing fence is read. A second block for the
                // same path replaces the first.
                files[pending] = block;
                inBlock = false;
                // Without this, a json block that has no File line of its own would be stored
                // under the previous path.
                pending.clear();
            } else {
                block += line + "\n";
            }
        } else if (line.rfind("File `content/", 0) == 0) {
            // In "File `content/scenes/Harbour.json`:" the first slash ends "content", so start is
            // at "scenes" and the cut up to the next backtick gives "scenes/Harbour.json", the
            // form content.write takes.
            const std::size_t start = line.find('/') + 1;
            pending = line.substr(start, line.find('`', start) - start);
        } else if (line == "```json" && !pending.empty()) {
            inBlock = true;
            block.clear();
        }
    }
    return files;
}

using SceneContentTest = SceneTest;
} // namespace

TEST_F(SceneContentTest, TheDocsWorkedExampleLoadsAsDescribed) {
    const auto files = docExampleFiles();
    ASSERT_EQ(files.size(), 3u);
    for (const auto& [path, text] : files)
        content.write(path, text);
    std::string error;
    ASSERT_TRUE(scenes.loadSceneFile("scenes/Harbour.json", "Harbour", -1, &error)) << error;

    // Both jetties hold objects of the same names, so each Keeper is checked against its own
    // jetty's Lamp and Marker.
    for (const char* jetty : {"/Harbour/North", "/Harbour/South"}) {
        auto* keeper = object(std::string(jetty) + "/Keeper").get<SceneTestMover>();
        EXPECT_EQ(keeper->target.get(), engine.activeScene().findByPath(std::string(jetty) + "/Lamp"))
            << jetty;
        EXPECT_EQ(keeper->marker.get(), object(jetty).get<SceneTestMarker>()) << jetty;
    }
    auto* south = object("/Harbour/South/Keeper").get<SceneTestMover>();
    auto* north = object("/Harbour/North/Keeper").get<SceneTestMover>();
    EXPECT_FLOAT_EQ(south->speed, 3.0f);
    EXPECT_FLOAT_EQ(north->speed, 1.0f);
    EXPECT_EQ(south->buddy.get(), north);
    EXPECT_TRUE(object("/Harbour/South/Lamp").activeSelf());

    SceneObject& house = object("/BoatHouse");
    auto* stops = house.get<SceneTestMover>();
    ASSERT_EQ(stops->stops.size(), 3u);
    EXPECT_EQ(stops->stops[0].get(), &object("/Harbour/South"));
    EXPECT_EQ(stops->stops[1].get(), &object("/Harbour/North"));
    EXPECT_EQ(stops->marker.get(), object("/Harbour/South").get<SceneTestMarker>());

    // The copy's Mover must point at the copy's own Hull. A reference left on the template's Hull
    // would fail here.
    SceneObject& boat = engine.instantiate(*house.get<SceneTestSpawner>()->carTemplate, glm::vec3(1, 0, 0),
                                           glm::quat(1, 0, 0, 0));
    EXPECT_EQ(boat.get<SceneTestMover>()->target.get(), boat.findChild("Hull"));
}

// Some build-list scenes use behaviours that only the shoreline executable registers (the runner's demo);
// `shoreline check` covers those. Everything else must build with the engine's and the game's types.
TEST(SceneShippedContentTest, BuildListAndScenesAreValid) {
    TestEngine engine;
    // The scenes name component types, so the game's must be registered before any scene is built.
    registerGame(engine.registry);
    SceneManager& scenes = engine.service<SceneManager>();
    ASSERT_EQ(scenes.sceneCount(), 43);
    EXPECT_EQ(scenes.nameOf(0), "MainMenu");
    EXPECT_EQ(scenes.nameOf(42), "Level42");
    for (const char* named : {"Desert", "Mountains", "Valley", "Demo"})
        EXPECT_NE(scenes.fileOf(named), "") << named;

    for (const BuildEntry& e : scenes.buildList().entries()) {
        if (e.name == "Demo") continue;
        std::ifstream in(engine.contentDir() + "/" + e.file);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The scene comes back by value and nothing keeps it here, so it is gone before the next
        // entry is built.
        EXPECT_TRUE(scenes.buildSceneFromText(text.str(), e.file, e.name, e.index, &error)) << error;
    }
    // Unlike the loop, this loads by name through the manager, so the scene becomes the active one
    // and its index must be Level7's place in the list.
    ASSERT_TRUE(scenes.load("Level7"));
    EXPECT_EQ(scenes.activeIndex(), 7);
    EXPECT_TRUE(engine.findObject("/Level/Player"));
}
