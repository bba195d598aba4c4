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
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/gles3/GlesRenderer.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scenario/ScenarioRunner.h"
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
    // A red wall just behind the ghost, as the camera sees it; shown only when asked for.
    const Camera* camera = engine.findFirst<Camera>();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 away = glm::normalize(ghost.transform.position() - camera->transform().position());
    SceneObject& wall = engine.activeScene().createObject("Wall");
    wall.transform.setPosition(ghost.transform.position() + away * 2.8f);
    wall.transform.lookAt(camera->transform().position());
    MeshRenderer& wallShape = wall.add<MeshRenderer>();
    wallShape.size = {30.0f, 20.0f, 0.5f};
    auto red = std::make_shared<Material>();
    red->colour = {1.0f, 0.0f, 0.0f, 1.0f};
    red->shader = "unlit";
    wallShape.setMaterial(red);
    wall.setActive(false);

    run(engine, "timescale 0\n");
    auto opaqueGhost = [&] {
        for (SceneObject* part : ghost.children())
            if (MeshRenderer* r = part->get<MeshRenderer>()) {
                auto opaque = std::make_shared<Material>(*r->sharedMaterial());
                opaque->colour.a = 1.0f;
                opaque->renderQueue = 2000;
                r->setMaterial(opaque);
            }
    };
    // The see-through ghost with and without the wall behind it; no ghost; the ghost made opaque, with and
    // without the wall.
    const std::vector<std::uint8_t> seeThrough = shot();
    std::string name;
    EXPECT_TRUE(engine.service<Device>().captureFrame("ghost_see_through", name)) << name;
    wall.setActive(true);
    const std::vector<std::uint8_t> seeThroughWall = shot();
    EXPECT_TRUE(engine.service<Device>().captureFrame("ghost_wall", name)) << name;
    wall.setActive(false);
    ghost.setActive(false);
    const std::vector<std::uint8_t> without = shot();
    ghost.setActive(true);
    opaqueGhost();
    const std::vector<std::uint8_t> opaque = shot();
    wall.setActive(true);
    const std::vector<std::uint8_t> opaqueWall = shot();

    // Where the opaque ghost stands in front of the sand, the see-through one is drawn too, and the wall
    // behind it shows through it; the opaque one hides the wall.
    std::size_t covered = 0;
    double drawn = 0.0, shownThrough = 0.0, shownSolid = 0.0;
    for (std::size_t i = 0; i + 3 < opaque.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += std::abs(opaque[i + c] - without[i + c]);
        if (d < 60) continue;
        ++covered;
        for (int c = 0; c < 3; ++c)
            drawn += std::abs(seeThrough[i + c] - without[i + c]);
        // The wall has no green, the sand plenty: green is what the wall takes away.
        shownThrough += seeThrough[i + 1] - seeThroughWall[i + 1];
        shownSolid += std::abs(opaqueWall[i + 1] - opaque[i + 1]);
    }
    ASSERT_GT(covered, 300u) << "the ghost covers a part of the screen";
    const double n = static_cast<double>(covered);
    EXPECT_GT(drawn / n, 20.0) << "the see-through ghost is drawn";
    EXPECT_GT(shownThrough / n, 25.0) << "what is behind the ghost shows through it";
    EXPECT_LT(shownSolid / n, 3.0) << "the opaque ghost hides the wall (the probe itself works)";
}
