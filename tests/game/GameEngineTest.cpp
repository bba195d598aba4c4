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
#include "platform/core/ContentReader.h"
#include "platform/core/Registry.h"
#include "platform/store/SqliteSettings.h"
#include "tests/store/StoreTestFolder.h"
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

// The assembly opens the store the options name and makes the content reader; the engine owns both. A store
// file that cannot be opened at all leaves the run with one in memory, said once; either way the engine
// commits what is left when it goes.
TEST(GameEngineTest, HandsTheEngineItsStoreOrOneInMemoryAndTheContent) {
    StoreTestFolder folder;
    std::ofstream(folder.file("plain")) << "a file where the store's folder would be";
    const struct {
        const char* name;
        std::string storePath;
        const char* storeSeenAt; // what Engine::store().path() says
        bool saves;
        const char* warning;      // the one warning the engine gives, or "" for none
        std::string warningNames; // ... and the file it names
    } cases[] = {
        {"a store file", folder.file("settings.db"), "", true, "", ""},
        {"a store file that cannot be made", folder.file("plain/settings.db"), ":memory:", false,
         "; progress is kept in memory only for this run", folder.file("plain")},
        {"a store in memory, as asked", ":memory:", ":memory:", true, "", ""},
    };
    for (const auto& c : cases) {
        {
            GameEngineOptions options;
            options.storePath = c.storePath;
            TestEngine engine(options);
            EXPECT_EQ(engine.store().path(), *c.storeSeenAt ? c.storeSeenAt : c.storePath) << c.name;
            EXPECT_EQ(engine.savesProgress(), c.saves) << c.name;
            std::string text, error;
            EXPECT_TRUE(engine.content().readText("build.json", text, error)) << c.name << ": " << error;
            EXPECT_EQ(engine.content().displayName("build.json"), "content/build.json") << c.name;

            engine.store().setInt("level_selected", 7);
            engine.runFrames(3);
            EXPECT_EQ(engine.store().getInt("level_selected"), 7) << c.name;
            engine.store().setInt("Car", 2); // left for the engine's last commit

            std::vector<std::string> warnings;
            for (const LogLine& line : engine.log.lines())
                if (line.level == LogLine::Level::Warning) warnings.push_back(line.text);
            if (*c.warning) {
                ASSERT_EQ(warnings.size(), 1u) << c.name << ": " << ::testing::PrintToString(warnings);
                EXPECT_NE(warnings[0].find(c.warningNames), std::string::npos) << warnings[0];
                EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
            } else {
                EXPECT_TRUE(warnings.empty()) << c.name << ": " << ::testing::PrintToString(warnings);
            }
        }
        if (c.saves && c.storePath != ":memory:") {
            auto reopened = SqliteSettings::open(c.storePath);
            ASSERT_TRUE(reopened) << c.name;
            EXPECT_EQ(reopened->getInt("level_selected"), 7) << c.name;
            EXPECT_EQ(reopened->getInt("Car"), 2) << c.name;
        }
    }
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
