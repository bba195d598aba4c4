// The ghost of the best run: recorded while the player drives, kept beside the store when the clear sets a
// new best, small, back after a restart, switched off by "Ghost.off", and drawn see-through offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game/GameCommands.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/gles3/GlesRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/store/StoredSettings.h"
#include "platform/window/WindowPresenter.h"
#include "progress/GhostStore.h"
#include "progress/GhostTrack.h"
#include "tests/store/StoreTestFolder.h"
#include "tests/support/TestEngine.h"
#include "vehicles/GhostRun.h"

namespace {
/** Level 1 as its level page starts it, driven to its first gate and cleared there: a new best. */
constexpr const char* bestRun = R"(store level_selected 0
store Car 1
load 1
frame
drive /Vehicle01 /Level/Course/CP0 8
flag levelClear true
wait 1.2
)";

void run(Engine& engine, const std::string& script) {
    ScenarioRunner runner(engine);
    registerGameCommands(runner);
    std::ostringstream err;
    ASSERT_EQ(runner.runText(script, "ghost.scn", err), ScenarioRunner::passed) << err.str();
}

GameEngineOptions storedAt(const std::string& path) {
    GameEngineOptions o;
    o.storePath = path;
    return o;
}

GhostRun& ghostRun(Engine& engine) {
    GhostRun* g = engine.findFirst<GhostRun>();
    EXPECT_NE(g, nullptr);
    return *g;
}
} // namespace

TEST(GhostRunTest, TheBestRunIsKeptSmallAndComesBackAfterARestart) {
    StoreTestFolder folder;
    const std::string store = folder.file("settings.db");
    std::size_t poses = 0;
    glm::vec3 end{0.0f};
    {
        TestEngine engine(storedAt(store));
        run(engine, bestRun);
        GhostRun& g = ghostRun(engine);
        EXPECT_TRUE(g.saved());
        poses = g.posesRecorded();
        end = engine.findObject("/Vehicle01")->transform.position();
        EXPECT_EQ(g.ghost(), nullptr) << "a first run has no ghost to show";
    }
    // A pose per physics step of the run (about 0.02 s of game time each), and a few kilobytes at most.
    EXPECT_GT(poses, 150u);
    const GhostStore ghosts(store);
    std::string bytes, why;
    ASSERT_TRUE(ghosts.read(1, bytes)) << "no ghost beside " << store;
    EXPECT_LT(bytes.size(), 8u * 1024u) << poses << " poses";
    GhostTrack track;
    ASSERT_TRUE(GhostTrack::decode(bytes, track, why)) << why;
    EXPECT_EQ(track.poses.size(), poses);
    EXPECT_LT(glm::length(track.poses.back().position - end), 0.5f);

    // After a restart the level shows the ghost, which drives where the best run drove while this run's
    // vehicle stands still; it has no collider, so nothing can touch it.
    {
        TestEngine engine(storedAt(store));
        run(engine, "store level_selected 0\nstore Car 1\nload 1\nwait 2\n");
        GhostRun& g = ghostRun(engine);
        ASSERT_NE(g.ghost(), nullptr);
        const float t = engine.findFirst<LevelRecord>()->runTime;
        EXPECT_LT(glm::length(g.ghost()->transform.position() - track.at(t).position), 0.05f);
        const glm::vec3 standing = engine.findObject("/Vehicle01")->transform.position();
        EXPECT_GT(glm::length(g.ghost()->transform.position() - standing), 3.0f);
        EXPECT_GT(g.ghost()->children().size(), 1u);
        EXPECT_EQ(g.ghost()->getInChildren<Collider>(), nullptr);
        // A slower clear is no new best: the ghost stays the best run's.
        run(engine, "wait 10\nflag levelClear true\nwait 1.2\n");
        EXPECT_FALSE(g.saved());
    }
    std::string after;
    ASSERT_TRUE(ghosts.read(1, after));
    EXPECT_EQ(after, bytes);

    // Switched off: no ghost, though the next best run is still recorded.
    {
        TestEngine engine(storedAt(store));
        engine.store().setInt("Ghost.off", 1);
        run(engine, "store level_selected 0\nstore Car 1\nload 1\nwait 2\n");
        EXPECT_EQ(ghostRun(engine).ghost(), nullptr);
        EXPECT_GT(ghostRun(engine).posesRecorded(), 50u);
    }
}

TEST(GhostRunTest, TheGhostIsDrawnSeeThroughOffscreen) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    TestEngine engine;
    run(engine, bestRun); // headless: the ghost is kept in the engine's in-memory store
    WindowPresenter& screen = engine.service<WindowPresenter>();
    std::string why;
    ASSERT_TRUE(screen.open(WindowOptions{}, why)) << why;
    run(engine, "load 1\nwait 1.5\n");
    GhostRun& g = ghostRun(engine);
    ASSERT_NE(g.ghost(), nullptr);
    SceneObject& ghost = *g.ghost();

    const Device& device = engine.service<Device>();
    const int w = device.screenWidth(), h = device.screenHeight();
    auto shot = [&] {
        // A change shows from the frame after it: run two.
        engine.runFrame(1.0f / 60.0f);
        engine.runFrame(1.0f / 60.0f);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(screen.renderer()->readPixels(w, h, rgba));
        return rgba;
    };
    // The ghost see-through, then not there, then drawn opaque in the same place (time stands still).
    run(engine, "timescale 0\n");
    const std::vector<std::uint8_t> seeThrough = shot();
    std::string name;
    EXPECT_TRUE(engine.service<Device>().captureFrame("ghost_see_through", name)) << name;
    ghost.setActive(false);
    const std::vector<std::uint8_t> without = shot();
    ghost.setActive(true);
    std::vector<MeshRenderer*> parts;
    for (SceneObject* part : ghost.children())
        if (MeshRenderer* r = part->get<MeshRenderer>()) {
            auto opaque = std::make_shared<Material>(*r->sharedMaterial());
            opaque->colour.a = 1.0f;
            opaque->renderQueue = 2000;
            r->setMaterial(opaque);
        }
    const std::vector<std::uint8_t> opaque = shot();
    EXPECT_TRUE(engine.service<Device>().captureFrame("ghost_opaque", name)) << name;

    // Where the opaque ghost hides the sand, the see-through one is drawn too, but the sand's grain still
    // shows through it: its brightness follows the sand's as the opaque ghost's does not.
    auto luma = [](const std::vector<std::uint8_t>& p, std::size_t i) {
        return 0.2126 * p[i] + 0.7152 * p[i + 1] + 0.0722 * p[i + 2];
    };
    std::vector<std::size_t> covered;
    double drawn = 0.0;
    for (std::size_t i = 0; i + 3 < opaque.size(); i += 4)
        if (std::abs(luma(opaque, i) - luma(without, i)) > 25.0) {
            covered.push_back(i);
            drawn += std::abs(luma(seeThrough, i) - luma(without, i));
        }
    ASSERT_GT(covered.size(), 300u) << "the ghost covers a part of the screen";
    EXPECT_GT(drawn / static_cast<double>(covered.size()), 10.0) << "the see-through ghost is drawn";
    auto correlation = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        double ma = 0, mb = 0;
        for (std::size_t i : covered) {
            ma += luma(a, i);
            mb += luma(b, i);
        }
        ma /= static_cast<double>(covered.size());
        mb /= static_cast<double>(covered.size());
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i : covered) {
            ab += (luma(a, i) - ma) * (luma(b, i) - mb);
            aa += (luma(a, i) - ma) * (luma(a, i) - ma);
            bb += (luma(b, i) - mb) * (luma(b, i) - mb);
        }
        return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
    };
    const double through = correlation(seeThrough, without), solid = correlation(opaque, without);
    EXPECT_GT(through, solid + 0.2) << "see-through " << through << ", opaque " << solid;
}
