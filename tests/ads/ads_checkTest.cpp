/*
 * Presses the buttons of an ads_check component by their texts and checks its three flags against
 * three integer keys in the engine's store. The fixture seeds the keys, adds the component and
 * runs one frame, so each test begins after that first frame. The tests share no state, as every
 * one gets its own engine.
 */
#include "ads/ads_check.h"
#include "game/register.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
struct ads_checkTest : ::testing::Test {
    TestEngine engine;
    ads_check* panel = nullptr;

    void SetUp() override {
        registerGame(engine.registry);
        // Seeded before the component exists; a 0 read later then proves a write, not a missing
        // key.
        for (const char* key : {"adss_gameover", "adss_clear", "adss_pause"})
            engine.store().setInt(key, 7);
        panel = &engine.createObject("Test Panel").add<ads_check>();
        engine.runFrame(1.0f / 60.0f);
    }
    int key(const char* name) { return engine.store().getInt(name); }
};
} // namespace

TEST_F(ads_checkTest, StartSetsEveryFlagAndClearsTheKeys) {
    EXPECT_TRUE(panel->vidra_bool && panel->heyzap_bool && panel->chartboost_bool);
    EXPECT_EQ(key("adss_gameover"), 0);
    EXPECT_EQ(key("adss_clear"), 0);
    EXPECT_EQ(key("adss_pause"), 0);
}

TEST_F(ads_checkTest, ButtonsWriteTheirKeyOnceUntilReset) {
    struct Case {
        std::vector<const char*> buttons;
        int gameover, pause;
        bool vidra, heyzap, chartboost;
    };
    // Row two traced: "Vidra" writes adss_gameover = 1 and drops vidra_bool, then "Vungle" drops
    // heyzap_bool and the key stays 1.
    const Case cases[] = {
        {{"Vidra"}, 1, 0, false, true, true},
        {{"Vidra", "Vungle"}, 1, 0, false, false, true},
        {{"Chartboost"}, 0, 1, true, true, false},
        {{"Vidra", "Chartboost", "Reset"}, 0, 0, true, true, true},
        {{"Vidra", "Reset", "Vungle"}, 1, 0, true, false, true},
        {{"vidra", "Chartboost ", "", "Heyzap", "reset"}, 0, 0, true, true, true}, // exact texts only
    };
    for (const Case& c : cases) {
        // One panel and one store serve all rows, so flags spent by the row before must be
        // restored first.
        panel->On_Button("Reset");
        std::string trace;
        for (const char* b : c.buttons) {
            trace += std::string("[") + b + "]";
            panel->On_Button(b);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(key("adss_gameover"), c.gameover);
        EXPECT_EQ(key("adss_pause"), c.pause);
        EXPECT_EQ(key("adss_clear"), 0) << "no button writes it";
        EXPECT_EQ(panel->vidra_bool, c.vidra);
        EXPECT_EQ(panel->heyzap_bool, c.heyzap);
        EXPECT_EQ(panel->chartboost_bool, c.chartboost);
    }

    // A spent button writes nothing more.
    panel->On_Button("Reset");
    panel->On_Button("Chartboost");
    // Zeroed by hand while the flag stays spent: a second write would bring the 1 back.
    engine.store().setInt("adss_pause", 0);
    panel->On_Button("Chartboost");
    EXPECT_EQ(key("adss_pause"), 0);
}
