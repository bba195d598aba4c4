// The main menu scene's data that players' saves depend on, the game's economy, the content rules that
// `shoreline check` applies to the hub, and the purchase rule.
#include "flow/GamePlayControl.h"
#include "frontend/MenuManagerNew.h"
#include "frontend/level_specific_page.h"
#include "frontend/models_properties.h"
#include "platform/core/ContentCheck.h"
#include "platform/core/Scene.h"
#include "platform/core/StoredSettings.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "progress/Progress.h"
#include "tests/support/TestEngine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// Members initialise in the order they are declared, so the engine has to stay above the reference
// taken from it. Every test gets a fresh engine and therefore its own scene service and store.
struct HubContentTest : ::testing::Test {
    TestEngine engine;
    SceneManager& scenes = engine.service<SceneManager>();

    // A failed read is recorded as a test failure but does not stop the test; the caller then goes
    // on with whatever text was read.
    std::string text(const std::string& file) {
        std::string out, error;
        EXPECT_TRUE(engine.content().readText(file, out, error)) << error;
        return out;
    }
    // The scene belongs to the caller and is not made the engine's running one. On bad text the
    // result is null and the failure is already recorded, so callers still have to test the
    // pointer before they use it.
    std::unique_ptr<Scene> build(const std::string& json) {
        std::string error;
        auto scene = scenes.buildSceneFromText(json, "content/scenes/MainMenu.json", "MainMenu", 0, &error);
        EXPECT_TRUE(scene) << error;
        return scene;
    }
    // Takes at most one T from each object, in the order collectObjects lists them; the
    // saved-names test relies on that order when it matches pages to models by index. The pointers
    // point into the scene and are good only while it lives.
    template <class T> static std::vector<T*> all(const Scene& scene) {
        std::vector<SceneObject*> objects;
        scene.collectObjects(objects);
        std::vector<T*> out;
        for (SceneObject* o : objects)
            if (T* t = o->get<T>()) out.push_back(t);
        return out;
    }
    // A scene that does not build gives an empty list too, but build has failed the test by then,
    // so it cannot pass for content without problems.
    std::vector<std::string> problems(const std::string& json) {
        std::vector<std::string> out;
        if (auto scene = build(json)) checkSceneContent(*scene, "content/scenes/MainMenu.json", out);
        return out;
    }
};

// Changes the first occurrence only. Text that is not found fails the test; otherwise a case whose
// pattern had gone from the scene file would check the unchanged scene.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}
} // namespace

// Players' purchases are saved under the model's name and their progress under its page's stage key: a
// renamed model or a reordered page would take them away. This table may only ever grow.
TEST_F(HubContentTest, ModelNamesAndPagesAreTheSavedOnes) {
    // The index is the page number, so the order counts as much as the spelling.
    const char* const saved[Progress::pageCount] = {
        "Zamda CX-5",    "Velmora Coupe",    "Seabright Rescue", "Tovren Saloon", "Wavecat JS",
        "Dunmere Medic", "Desert Hunter",    "Kestrin Roadster", "Spraytail 24",  "Halvard Estate",
        "Desert Safari", "Emberline Pumper", "Saltmarsh Patrol", "Orvane GT"};
    auto scene = build(text("scenes/MainMenu.json"));
    ASSERT_TRUE(scene);
    const std::vector<MenuManagerNew*> hubs = all<MenuManagerNew>(*scene);
    ASSERT_EQ(hubs.size(), 1u);
    const MenuManagerNew& hub = *hubs[0];
    ASSERT_EQ(hub.Models.size(), static_cast<std::size_t>(Progress::pageCount));
    // The model owned from the start must be the one on page 0.
    EXPECT_EQ(std::string(saved[0]), ProgressKeys::startingModel);
    const std::vector<level_specific_page*> pages = all<level_specific_page>(*scene);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(Progress::pageCount));
    for (int p = 0; p < Progress::pageCount; ++p) {
        SCOPED_TRACE(saved[p]);
        ASSERT_TRUE(hub.Models[static_cast<std::size_t>(p)]);
        EXPECT_EQ(hub.Models[static_cast<std::size_t>(p)]->name, saved[p]);
        const level_specific_page& page = *pages[static_cast<std::size_t>(p)];
        // A page's number is held three times: by its place among its siblings, by unlock_int and
        // in its stage key. All three have to agree with the index of its model.
        EXPECT_EQ(page.object().siblingIndex(), p);
        EXPECT_EQ(page.unlock_int, p);
        EXPECT_EQ(page.pref_Name, ProgressKeys::stageKey(p));
        ASSERT_EQ(page.Drive_btns.size(), 3u);
        for (int slot = 0; slot < 3; ++slot) {
            const Button* b = page.Drive_btns[static_cast<std::size_t>(slot)]->get<Button>();
            ASSERT_TRUE(b);
            ASSERT_EQ(b->onClick.bindings.size(), 1u);
            // Scene numbers count from 1 with three to a page, so page 5 starts scenes 16, 17 and
            // 18.
            EXPECT_EQ(b->onClick.bindings[0].intArgument, 3 * p + slot + 1);
        }
    }
}

// Every model can be bought from level rewards alone: the first p models together cost no more than the
// levels of the first p pages pay (model p is played from page p, so it is bought with what pages 0 ... p-1
// paid). Checked as far as the level scenes carry their rewards.
TEST_F(HubContentTest, LevelRewardsPayForEveryModelInTurn) {
    auto scene = build(text("scenes/MainMenu.json"));
    ASSERT_TRUE(scene);
    const MenuManagerNew& hub = *all<MenuManagerNew>(*scene).at(0);
    // Both are running totals, so coins left over from earlier pages count toward later models.
    long long paid = 0, spent = 0;
    int checked = 0;
    // Starts at 1 because model 0 costs nothing, as the last line of the test checks.
    for (int p = 1; p < Progress::pageCount; ++p) {
        bool known = true;
        // For p = 1 these are levels 1 to 3, for p = 2 levels 4 to 6: the page before the model's
        // own.
        for (int level = 3 * (p - 1) + 1; level <= 3 * p; ++level) {
            auto levelScene =
                scenes.buildSceneFromText(text(scenes.fileOf(std::to_string(level))),
                                          fmt::format("Level{}", level), "Level", level, nullptr);
            ASSERT_TRUE(levelScene) << level;
            const std::vector<GamePlayControl*> controls = all<GamePlayControl>(*levelScene);
            // One level without a GamePlayControl ends the whole check, not just this page. A part
            // of the page's rewards may be in the total by then, but it is never compared with a
            // price.
            if (controls.empty()) {
                known = false;
                break;
            }
            paid += controls[0]->LevelPrice;
        }
        if (!known) break;
        spent += hub.Models[static_cast<std::size_t>(p)]->get<models_properties>()->Worth;
        EXPECT_LE(spent, paid) << "models 1 to " << p;
        ++checked;
    }
    // Without this a set of levels with no rewards at all would pass, having compared nothing.
    EXPECT_GE(checked, 1); // the first page's levels carry their rewards
    EXPECT_EQ(hub.Models[0]->get<models_properties>()->Worth, 0);
}

TEST_F(HubContentTest, TheCheckReportsBrokenHubData) {
    const std::string good = text("scenes/MainMenu.json");
    // The unchanged scene must give no problems, so that whatever is found below comes from the
    // one edit made.
    EXPECT_EQ(problems(good), std::vector<std::string>{});
    const std::string file = "content/scenes/MainMenu.json: ";
    const std::string levels = "/Canvas/LevelSelection/LevelScroller/Container/";
    struct Case {
        std::string from, to, problem;
    };
    // Each edit must give exactly one problem, so a rule that reports the same fault twice fails
    // as well. Objects are named from 1 and pages counted from 0: Page3 is page 2 and wants
    // "stage3", and Page6 is page 5, whose first scene is 3 * 5 + 1 = 16.
    const Case cases[] = {
        {R"("Worth": 1500)", R"("Worth": -1)",
         "/Showroom/Velmora Coupe: models_properties.Worth: a price below 0 (-1)"},
        {R"(, "/Canvas/MainScreen/VehicleScroller/Container/Page14/Lock"])", "]",
         "/Hub: MenuManagerNew.lock_imgs: 13 badges for 14 models"},
        {R"("pref_Name": "stage3")", R"("pref_Name": "stage4")",
         levels + "Page3: level_specific_page.pref_Name: \"stage4\" on page 2, not \"stage3\""},
        {R"("unlock_int": 5,)", R"("unlock_int": 6,)",
         levels + "Page6: level_specific_page.unlock_int: 6 on page 5"},
        {R"("int": 16})", R"("int": 19})",
         levels + "Page6: level_specific_page.Drive_btns[0]: starts scene 19, not one of page 5's 16 to 18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const std::vector<std::string> found = problems(replaced(good, c.from, c.to));
        EXPECT_EQ(found, c.problem.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{file + c.problem});
    }
}

TEST_F(HubContentTest, AModelIsBoughtOnceWithEnoughCoinsAndNeverPaidForTwice) {
    struct Case {
        int coins;
        int owned;
        int price;
        Progress::Purchase result;
        int coinsAfter;
        int ownedAfter;
    };
    // A balance equal to the price is enough and leaves 0; one coin less changes nothing. An owned
    // model costs nothing more however many coins there are. A free model can be bought with 0
    // coins, but not with a balance below 0.
    const Case cases[] = {
        {1500, 0, 1500, Progress::Purchase::Bought, 0, 1},
        {1499, 0, 1500, Progress::Purchase::NotEnoughCoins, 1499, 0},
        {5000, 1, 1500, Progress::Purchase::AlreadyOwned, 5000, 1},
        {0, 0, 0, Progress::Purchase::Bought, 0, 1},
        {-5, 0, 0, Progress::Purchase::NotEnoughCoins, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} coins, owned {}, price {}", c.coins, c.owned, c.price));
        // The cases share one store, so both the coins and the ownership, an int under the model's
        // own name, are set anew before each purchase.
        StoredSettings& store = engine.store();
        store.setInt(ProgressKeys::money, c.coins);
        store.setInt("Tovren Saloon", c.owned);
        Progress progress(store);
        EXPECT_EQ(progress.buyModel("Tovren Saloon", c.price), c.result);
        EXPECT_EQ(store.getInt(ProgressKeys::money), c.coinsAfter);
        EXPECT_EQ(store.getInt("Tovren Saloon"), c.ownedAfter);
    }
}
