/*
 * Drives the scene manager through a small game on disk, with loads that finish at once, loads
 * spread over frames, refused loads and checks that load nothing. The fixture writes the content,
 * and each test then asks for scenes and runs engine frames by hand, since an async load advances
 * only with them. An async load ends as done, failed or superseded, and the running scene must
 * stay untouched until a new one is complete. Many tests compare object addresses or the captured
 * log, so the log is cleared once the starting scene is up.
 */
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TestEngine.h"
#include <fmt/format.h>

namespace {
// A small game: a menu, two levels, a free-roam scene reached by name and one with bad data.
struct SceneLoadTest : SceneTest {
    // The files are written after the base fixture is built, so the tests depend on the build list
    // being read later than that.
    SceneLoadTest() {
        content.write("build.json", R"({"scenes": [
            {"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
            {"index": 1, "name": "Level1", "file": "scenes/Level1.json"},
            {"index": 2, "name": "Level2", "file": "scenes/Level2.json"},
            {"name": "Beach", "file": "scenes/Beach.json"},
            {"name": "Broken", "file": "scenes/Broken.json"}
        ]})");
        content.write("scenes/MainMenu.json",
                      R"({"objects": [{"name": "Menu", "components": [{"type": "Probe"}]}]})");
        // Each level has one named object with a Probe and 30 rocks, 31 root objects in all. The
        // tests on slicing count on that number.
        for (int i = 1; i <= 2; ++i) {
            std::string objects;
            for (int k = 0; k < 30; ++k)
                objects += fmt::format(R"({}{{"name": "Rock{}"}})", k ? "," : "", k);
            content.write("scenes/Level" + std::to_string(i) + ".json",
                          R"({"objects": [{"name": "Level )" + std::to_string(i) +
                              R"(", "components": [{"type": "Probe"}]},)" + objects + "]}");
        }
        content.write("scenes/Beach.json", R"({"objects": [{"name": "Sand"}]})");
        // The types and fields are all valid, and only the reference to /Nowhere fails. The Probe
        // comes first, so a loader that started components before resolving references would leave
        // a trace of it.
        content.write("scenes/Broken.json", R"({"objects": [
            {"name": "Level X", "components": [{"type": "Probe"}, {"type": "Mover", "fields": {"target": "/Nowhere"}}]}
        ]})");
    }

    // Runs frames until the load is no longer under way; returns the frames taken.
    int runUntilSettled(const AsyncLoad& load, int limit = 1000) {
        int frames = 0;
        // The limit keeps a stuck load from hanging the test. The caller then finds the load
        // neither done nor failed.
        while (!load.isDone() && !load.failed() && !load.superseded() && frames < limit) {
            engine.runFrame(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }
};
} // namespace

// Of the five entries only three have an index, and only those are counted. fileOf also takes an
// index written as text, so "2" finds Level2. Unknown names give -1 or an empty string.
TEST_F(SceneLoadTest, BuildListGivesIndicesNamesAndFiles) {
    EXPECT_EQ(scenes.sceneCount(), 3);
    EXPECT_EQ(scenes.indexOf("Level2"), 2);
    EXPECT_EQ(scenes.indexOf("Beach"), -1) << "reached by name only";
    EXPECT_EQ(scenes.indexOf("Nope"), -1);
    EXPECT_EQ(scenes.nameOf(1), "Level1");
    EXPECT_EQ(scenes.nameOf(3), "");
    EXPECT_EQ(scenes.fileOf("Beach"), "scenes/Beach.json");
    EXPECT_EQ(scenes.fileOf("2"), "scenes/Level2.json");
    EXPECT_EQ(scenes.fileOf("Nope"), "");
}

TEST_F(SceneLoadTest, BadBuildListsAreRefusedAndTheLastGoodOneStays) {
    struct Row {
        const char* what;
        const char* list;
        // This is looked for as a substring, so the bad JSON row can leave out the parser's own
        // wording.
        const char* line;
    };
    const Row rows[] = {
        {"index 0 is not the menu",
         R"({"scenes": [{"index": 0, "name": "Level1", "file": "scenes/Level1.json"}]})",
         R"(content/lists/build.json: scenes[0]: index 0 must be "MainMenu", not "Level1")"},
        {"no index 0", R"({"scenes": [{"name": "MainMenu", "file": "scenes/MainMenu.json"}]})",
         "content/lists/build.json: no scene has index 0"},
        {"repeated index", R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
             {"index": 0, "name": "Level1", "file": "scenes/Level1.json"}]})",
         "content/lists/build.json: scenes[1] (Level1): index 0 is also used by scenes[0]"},
        {"repeated name", R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
             {"name": "MainMenu", "file": "scenes/Beach.json"}]})",
         "content/lists/build.json: scenes[1] (MainMenu): the name is also used by scenes[0]"},
        {"gap in the indices",
         R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
             {"index": 2, "name": "Level2", "file": "scenes/Level2.json"}]})",
         "content/lists/build.json: scene indices must run from 0 without gaps; 1 is missing"},
        {"missing file", R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json"},
             {"name": "Gone", "file": "scenes/Gone.json"}]})",
         "content/lists/build.json: scenes[1] (Gone).file: content/scenes/Gone.json: no such file"},
        {"unknown key",
         R"({"scenes": [{"index": 0, "name": "MainMenu", "file": "scenes/MainMenu.json", "idx": 1}]})",
         "content/lists/build.json: scenes[0].idx: unknown key"},
        {"bad JSON", R"({"scenes": [})", "content/lists/build.json:1:13: bad JSON: "},
    };
    // The good list must be in use before the bad ones are tried, or the later count of 3 would
    // not show that it stayed.
    ASSERT_EQ(scenes.sceneCount(), 3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The bad lists go to a file of their own, so build.json on disk remains the good one.
        content.write("lists/build.json", row.list);
        std::string error;
        EXPECT_FALSE(scenes.loadBuildList("lists/build.json", &error));
        EXPECT_NE(error.find(row.line), std::string::npos) << error;
        EXPECT_EQ(scenes.sceneCount(), 3) << "the list in use stays";
    }
}

TEST_F(SceneLoadTest, LoadAtOnceByIndexAndByName) {
    EXPECT_EQ(scenes.activeIndex(), -1);
    ASSERT_TRUE(scenes.load(1));
    EXPECT_EQ(scenes.activeIndex(), 1);
    EXPECT_EQ(scenes.activeName(), "Level1");
    EXPECT_TRUE(engine.findObject("/Level 1"));

    ASSERT_TRUE(scenes.load("Beach"));
    EXPECT_EQ(scenes.activeName(), "Beach");
    EXPECT_EQ(scenes.activeIndex(), -1);

    // Asked for inside a frame, the change happens at the end of that frame.
    struct Asker : Behaviour {
        // A load asked for from inside a frame cannot replace the scene right away, because the
        // object making the call belongs to it.
        void onFrame() override {
            engine().service<SceneManager>().load("MainMenu");
            sawOldScene = engine().findObject("/Sand") != nullptr;
        }
        bool sawOldScene = false;
    };
    Asker& asker = engine.createObject("Asker").add<Asker>();
    // The plain reference is no longer usable once the scene has changed. The Ref can still be
    // asked afterwards, and it turns false when its target is gone.
    Ref<Asker> ref(asker);
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(scenes.activeName(), "MainMenu");
    EXPECT_FALSE(ref) << "the asker ended with its scene";
}

TEST_F(SceneLoadTest, RefusedLoadKeepsTheRunningSceneAndSaysWhy) {
    ASSERT_TRUE(scenes.load(2));
    // The address is kept to prove later that this is the same object, not one from a reloaded
    // Level2.
    SceneObject& running = object("/Level 2");
    // Level 2 has a Probe of its own, so its traces are cleared before anyProbeCreated is asked
    // about the broken scene.
    engine.log.clearCapture();

    std::string error;
    EXPECT_FALSE(scenes.load(9, &error));
    EXPECT_EQ(error, "no scene with index 9 in the build list (content/build.json)");
    EXPECT_FALSE(scenes.load("Broken", &error));
    EXPECT_EQ(error, R"(content/scenes/Broken.json: /Level X: Mover.target: no object at "/Nowhere")");
    // Each refusal is logged exactly once, in order, with the text that was returned. By now error
    // holds the second message.
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "no scene with index 9 in the build list (content/build.json)", error}));
    EXPECT_FALSE(anyProbeCreated()) << "nothing of the broken scene came to life";
    EXPECT_EQ(engine.findObject("/Level 2"), &running);
    EXPECT_EQ(scenes.activeIndex(), 2);
}

// A time scale of 0 stops game time, so progress can rise only if the load follows unscaled time.
// The menu must stay active up to the frame that switches.
TEST_F(SceneLoadTest, AsyncProgressRisesOnUnscaledTimeWhileTheGameIsFrozen) {
    ASSERT_TRUE(scenes.load(0));
    engine.clock.setTimeScale(0.0f);
    scenes.setObjectsPerFrame(8); // Level2 has 31 objects: several slices
    std::shared_ptr<AsyncLoad> load = scenes.loadAsync(2);
    EXPECT_EQ(load->buildIndex(), 2);
    EXPECT_EQ(load->sceneName(), "Level2");
    EXPECT_EQ(load->progress(), 0.0f);

    std::vector<float> seen;
    // The cap of 200 frames ends the loop if the load never completes, and the ASSERT after it
    // reports that.
    while (!load->isDone() && seen.size() < 200) {
        EXPECT_EQ(scenes.activeName(), "MainMenu") << "the menu runs until the load completes";
        engine.runFrame(1.0f / 60.0f);
        seen.push_back(load->progress());
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(scenes.activeIndex(), 2);
    EXPECT_TRUE(engine.findObject("/Level 2"));
    // Half a second of frames at 60 per second, rising all the way and stopping at 0.9 before the switch.
    EXPECT_GE(seen.size(), 30u);
    EXPECT_LE(seen.size(), 32u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    // A steady rise to 0.9 stands near 0.45 at the middle frame, so 0.3 to 0.6 leaves room for a
    // frame more or less.
    EXPECT_GT(seen[seen.size() / 2], 0.3f);
    EXPECT_LT(seen[seen.size() / 2], 0.6f);
    // The last value is the 1.0 of the finished load, so the one before it is the highest seen
    // while waiting.
    EXPECT_GT(seen[seen.size() - 2], 0.85f);
    EXPECT_LE(seen[seen.size() - 2], 0.9f);
    EXPECT_EQ(scenes.pendingLoad(), nullptr);
}

TEST_F(SceneLoadTest, TheLastLoadAskedForWins) {
    ASSERT_TRUE(scenes.load(0));
    std::shared_ptr<AsyncLoad> first = scenes.loadAsync(1);
    // A few frames give the first load some progress, so that it is stopped midway and not before
    // it began.
    for (int i = 0; i < 5; ++i)
        engine.runFrame(1.0f / 60.0f);
    EXPECT_GT(first->progress(), 0.0f);
    std::shared_ptr<AsyncLoad> second = scenes.loadAsync("Level2");
    EXPECT_TRUE(first->superseded());
    // A superseded load keeps the progress it had, and frames spent on its successor must not move
    // it.
    const float stoppedAt = first->progress();
    runUntilSettled(*second);
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(first->progress(), stoppedAt);
    EXPECT_EQ(scenes.activeName(), "Level2");
    EXPECT_FALSE(engine.findObject("/Level 1"));

    // A load at once wins over a pending one asked for before it.
    std::shared_ptr<AsyncLoad> pending = scenes.loadAsync(1);
    engine.runFrame(1.0f / 60.0f);
    ASSERT_TRUE(scenes.load("Beach"));
    EXPECT_TRUE(pending->superseded());
    // Sixty frames are a full second, twice the usual half second of a load, so a pending load
    // that was still alive would have switched by now.
    for (int i = 0; i < 60; ++i)
        engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(scenes.activeName(), "Beach");

    // A request refused at once changes nothing: the load under way goes on.
    std::shared_ptr<AsyncLoad> going = scenes.loadAsync(2);
    // Index 17 is not in the list, so this request fails before it can supersede the one under
    // way.
    std::shared_ptr<AsyncLoad> unknown = scenes.loadAsync(17);
    EXPECT_TRUE(unknown->failed());
    EXPECT_FALSE(going->superseded());
    runUntilSettled(*going);
    EXPECT_TRUE(going->isDone());
}

TEST_F(SceneLoadTest, ObjectsKeptAcrossScenesSurviveLoads) {
    ASSERT_TRUE(scenes.load(0));
    SceneObject& keeper = engine.createObject("Environment");
    SceneTestMover& mover = keeper.add<SceneTestMover>();
    // The label is state that a newly made Mover would not have, so it shows that this very
    // component survived.
    mover.label = "kept";
    engine.keepAcrossScenes(keeper);
    Ref<SceneTestMover> ref(mover);

    // One async load and one load at once follow each other, because both ways of switching must
    // spare the kept object.
    auto load = scenes.loadAsync(1);
    runUntilSettled(*load);
    ASSERT_TRUE(load->isDone());
    ASSERT_TRUE(scenes.load(2));
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->label, "kept");
    EXPECT_EQ(engine.findObject("Environment"), &keeper);
    EXPECT_FALSE(engine.findObject("/Menu"));
}

TEST_F(SceneLoadTest, FailingAsyncLoadReportsAndTheRunningSceneStays) {
    ASSERT_TRUE(scenes.load(1));
    SceneObject& running = object("/Level 1");
    engine.log.clearCapture();

    std::shared_ptr<AsyncLoad> load = scenes.loadAsync("Broken");
    runUntilSettled(*load);
    // Failed and done exclude each other, so code that waits for isDone alone would wait forever
    // on a broken scene.
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->error(),
              R"(content/scenes/Broken.json: /Level X: Mover.target: no object at "/Nowhere")");
    EXPECT_EQ(warnings(), std::vector<std::string>{load->error()});
    EXPECT_FALSE(anyProbeCreated());
    // These frames give a failed load the chance to switch late, which it must not do.
    for (int i = 0; i < 5; ++i)
        engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(engine.findObject("/Level 1"), &running);
    EXPECT_EQ(scenes.activeName(), "Level1");
}

TEST_F(SceneLoadTest, CheckAllReportsEveryBrokenSceneAndRunsNothing) {
    // This replaces the good Level2, so two scenes are now broken. The problems come in the order
    // of the build list, and the first one does not end the check.
    content.write("scenes/Level2.json", R"({"objects": [{"name": "L2", "components": [{"type": "Probe"},
        {"type": "Mover", "fields": {"speed": true}}]}]})");
    std::vector<std::string> problems;
    EXPECT_FALSE(scenes.checkAll(problems));
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "content/scenes/Level2.json: /L2: Mover.speed: expected a number, got true",
                  R"(content/scenes/Broken.json: /Level X: Mover.target: no object at "/Nowhere")"}));
    EXPECT_FALSE(anyProbeCreated());
    // No scene was loaded in this test, so a count of 0 shows that checking put no objects into
    // the engine.
    EXPECT_EQ(engine.activeScene().objectCount(), 0u);
}

TEST_F(SceneLoadTest, PendingLoadIsSlicedOverFramesEvenWithoutAMinimumTime) {
    scenes.setMinimumLoadSeconds(0.0f);
    // At 8 objects per frame the 31 objects split into 8 + 8 + 8 + 7. With one frame before them
    // and one after, the load takes exactly 6 frames, even with no minimum time to fill.
    scenes.setObjectsPerFrame(8);
    auto load = scenes.loadAsync(1);
    // Read and plan, four slices of the 31 objects, then the references and the switch.
    EXPECT_EQ(runUntilSettled(*load), 6);
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(engine.activeScene().roots().size(), 31u);
}

TEST_F(SceneLoadTest, AnEngineThatGoesAwayMidLoadLeavesAFailedLoad) {
    // The load is declared outside the block so that it outlives the engine it came from and can
    // still be asked for its outcome.
    std::shared_ptr<AsyncLoad> load;
    {
        TestEngine other(makeOptions(content.path()));
        // Level1 uses a Probe, and this engine has its own registry. Without the type the load
        // could fail for another reason than the shutdown.
        other.registry.add<SceneTestProbe>("Probe");
        load = other.service<SceneManager>().loadAsync(1);
        // Two frames are far short of the half second a load takes by default, so the engine is
        // destroyed while the load is still pending.
        other.runFrame(1.0f / 60.0f);
        other.runFrame(1.0f / 60.0f);
    }
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->error(), "the engine shut down before the load finished");
}
