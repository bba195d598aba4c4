// The one assembly of the game's engine: what it sets up, and that no entry point makes an engine another
// way.
#include "game/GameEngine.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/adservices/AdServices.h"
#include "platform/core/Registry.h"
#include "platform/core/StoredSettings.h"
#include "tests/support/TestEngine.h"

namespace {

struct EntryPointOnly : Behaviour {};

void registerEntryPointTypes(Registry& registry) {
    registry.add<EntryPointOnly>("EntryPointOnly");
}

} // namespace

TEST(GameEngineTest, RegistersEveryTypeSetsTheStorePolicyAndTheAdMode) {
    GameEngineOptions options;
    options.contentDir = SHORELINE_TEST_CONTENT_DIR;
    options.moreTypes = registerEntryPointTypes;
    options.adMode = AdServices::Mode::Timed;
    std::unique_ptr<Engine> engine = makeGameEngine(options);

    for (const char* type : {"RigidBody", "VehicleController", "Button", "GamePlayControl", "MenuManagerNew",
                             "CheckPointsControl", "EntryPointOnly"})
        EXPECT_NE(engine->registry.find(type), nullptr) << type;
    EXPECT_EQ(engine->service<AdServices>().mode(), AdServices::Mode::Timed);

    // Coins and the unlock-all flag go to the disk with the commit that carries them; other keys do not.
    StoredSettings& store = engine->store();
    struct Case {
        const char* key;
        bool durable;
    } cases[] = {{"Money", true}, {"Unlockall", true}, {"level_selected", false}, {"money", false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(store.commit());
        store.setInt(c.key, 1);
        EXPECT_EQ(store.fullSyncDue(), c.durable) << c.key;
    }

    // The tests' fixture is the same assembly, with scripted ads unless told otherwise.
    TestEngine fixture;
    EXPECT_EQ(fixture.service<AdServices>().mode(), AdServices::Mode::Scripted);
    EXPECT_EQ(fixture.registry.find("EntryPointOnly"), nullptr);
    fixture.store().setInt("Money", 1);
    EXPECT_TRUE(fixture.store().fullSyncDue());
}

// Engine's constructor is protected, so no entry point can make a bare Engine; what is left to check is that
// nothing but the assembly derives from Engine itself or fills in EngineOptions, the options the assembly
// owns.
TEST(GameEngineTest, NoEntryPointBuildsAnEngineAnotherWay) {
    const std::filesystem::path root = std::filesystem::path(SHORELINE_TEST_DIR).parent_path();
    const std::regex derives(
        R"((class|struct)\s+(\w+)\s*(final\s*)?:\s*(public\s+|protected\s+|private\s+)?Engine\b)");
    // (Spelled in two parts, so that this line does not find itself.)
    const std::regex options(std::string(R"(\bEngine)") + "Options\\b");
    std::vector<std::string> found;
    for (const char* folder : {"apps", "bench", "game", "tests", "platform", "flow", "ads", "missions",
                               "vehicles", "view", "frontend", "progress"}) {
        if (!std::filesystem::exists(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
            if (path.rfind("tests/layers/fixture/", 0) == 0) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = line.substr(0, line.find("//"));
                std::smatch m;
                if (std::regex_search(code, m, derives) && path != "game/GameEngine.h")
                    found.push_back(path + ":" + std::to_string(number) + ": " + m[2].str() +
                                    " derives from Engine");
                if (std::regex_search(code, options) && path != "game/GameEngine.cpp" &&
                    path.rfind("platform/core/", 0) != 0)
                    found.push_back(path + ":" + std::to_string(number) +
                                    ": fills in the engine options itself");
            }
        }
    }
    EXPECT_TRUE(found.empty()) << "engines made outside game/GameEngine.cpp:\n"
                               << ::testing::PrintToString(found);
}
