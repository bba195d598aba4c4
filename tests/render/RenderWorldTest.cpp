// The render world, headless: what draws registers while enabled and leaves when switched off or destroyed;
// the packet holds every kind of renderer, sorted by its key; views follow camera depth; a height field from
// a raw .r16 file is the grid its collider reads; the placements and keys it keeps from frame to frame never
// hide a change from the next packet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/QuadRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sky.h"
#include "platform/render/SortKey.h"
#include "tests/support/TestEngine.h"

namespace {
// Asks the world for a packet directly, with no window and no engine frame run. A change made just
// before the call must therefore show without a frame to carry it over.
const FramePacket& build(Engine& e) {
    return e.service<RenderWorld>().buildPacket({1280, 720}, {});
}

std::size_t itemsOfMesh(const FramePacket& p, MeshId mesh) {
    std::size_t n = 0;
    for (const DrawItem& i : p.items)
        n += i.kind == DrawItem::Kind::Mesh && i.mesh == mesh;
    return n;
}

SceneObject& cameraAt(Engine& e, glm::vec3 at, glm::vec3 target) {
    SceneObject& o = e.createObject("Camera");
    o.transform.setPosition(at);
    o.transform.lookAt(target);
    o.add<Camera>();
    return o;
}
} // namespace

TEST(RenderWorldTest, WhatDrawsRegistersWhileEnabledAndLeavesWhenOffOrDestroyed) {
    TestEngine e;
    RenderWorld& world = e.service<RenderWorld>();
    // Counts are held against this base, so renderers the engine may bring along do not matter.
    const std::size_t before = world.rendererCount();
    SceneObject& a = e.createObject("A");
    MeshRenderer& mesh = a.add<MeshRenderer>();
    a.add<QuadRenderer>();
    SceneObject& b = e.createObject("B");
    b.add<SkinnedMeshRenderer>();
    ParticleEffect& dust = b.add<ParticleEffect>();
    e.createObject("Eye").add<Camera>();
    // The mesh, the quad and the skinned renderer make three; the effect and the camera are
    // counted in their own lists.
    EXPECT_EQ(world.rendererCount(), before + 3);
    EXPECT_EQ(world.particleEffectCount(), 1u);
    EXPECT_EQ(world.cameraCount(), 1u);

    mesh.setEnabled(false);
    EXPECT_EQ(world.rendererCount(), before + 2) << "a disabled renderer leaves";
    // Switching the object off takes the quad; the mesh had already left, so only the skinned
    // renderer of B remains.
    a.setActive(false);
    EXPECT_EQ(world.rendererCount(), before + 1) << "so does one on an inactive object";
    a.setActive(true);
    mesh.setEnabled(true);
    EXPECT_EQ(world.rendererCount(), before + 3) << "and both come back";
    dust.setEnabled(false);
    EXPECT_EQ(world.particleEffectCount(), 0u);
    dust.setEnabled(true);
    e.destroy(b);
    // The counts after destroy are read once a frame has run. B held the skinned renderer and the
    // effect, so two renderers are left.
    e.runFrame(1.0f / 60);
    EXPECT_EQ(world.rendererCount(), before + 2) << "a destroyed renderer leaves";
    EXPECT_EQ(world.particleEffectCount(), 0u);
    // The world's list keeps working after removals from its middle.
    EXPECT_EQ(itemsOfMesh(build(e), RenderWorld::QuadMesh), 1u);
}

TEST(RenderWorldTest, EveryRendererKindReachesThePacketSortedByItsKey) {
    TestEngine e;
    // The eye stands at z = -10 and looks along +z, so a box at z lies about z + 10 m away and a
    // greater z means farther.
    cameraAt(e, {0, 2, -10}, {0, 0, 0});
    // Opaque boxes at 5, 10 and 20 m; see-through ones at 8 and 15 m; a quad, a skinned renderer and an
    // effect.
    const auto box = [&](float z, float alpha) -> MeshRenderer& {
        SceneObject& o = e.createObject("Box");
        o.transform.setPosition({0, 0, z});
        MeshRenderer& r = o.add<MeshRenderer>();
        auto own = std::make_shared<Material>();
        own->colour.a = alpha;
        r.setMaterial(own);
        return r;
    };
    MaterialHandle m = std::make_shared<Material>();
    // Made at 20, 5 and 10 m, out of order, so that sorting has work to do. They share one
    // material, which leaves distance to decide among them.
    for (float z : {10.0f, -5.0f, 0.0f}) {
        MeshRenderer& r = box(z, 1.0f);
        r.setSharedMaterial(m);
    }
    box(-2.0f, 0.5f);
    box(5.0f, 0.5f);
    e.createObject("Quad").add<QuadRenderer>();
    e.createObject("Skinned").add<SkinnedMeshRenderer>();
    SceneObject& fx = e.createObject("Dust");
    fx.add<ParticleEffect>().rate = 120.0f;
    e.runFrames(10); // the effect emits
    const FramePacket& p = build(e);

    // Five boxes, the quad, the skinned renderer and one item for the whole effect.
    ASSERT_EQ(p.items.size(), 8u);
    EXPECT_EQ(itemsOfMesh(p, RenderWorld::BoxMesh), 6u); // five boxes, and the skinned one without a mesh
    EXPECT_EQ(itemsOfMesh(p, RenderWorld::QuadMesh), 1u);
    ASSERT_EQ(p.particleBatches.size(), 1u);
    EXPECT_GT(p.particleBatches[0].quadCount, 5u);
    EXPECT_EQ(p.particleVertices.size(), p.particleBatches[0].quadCount * 4);
    EXPECT_EQ(p.opaqueInView, 5u); // three boxes, the quad and the skinned renderer
    EXPECT_EQ(p.opaqueCount, 5u);
    EXPECT_TRUE(std::is_sorted(p.items.begin(), p.items.end(),
                               [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; }));
    // Opaque boxes of one material: near to far. See-through ones: far to near.
    std::vector<float> opaque, seeThrough;
    for (const DrawItem& i : p.items) {
        if (i.kind != DrawItem::Kind::Mesh || i.mesh != RenderWorld::BoxMesh) continue;
        // Column 3 of a glm matrix is its translation, so this is the world z of the box.
        const float z = p.instances[i.instance].model[3].z;
        if (SortKey::transparent.get(i.key))
            seeThrough.push_back(z);
        else if (p.instances[i.instance].colour == m->colour && i.texture == 0)
            opaque.push_back(z);
    }
    // For the boxes, near to far reads -5, 0, 10 in z; far to near reads 5, -2, which is rising
    // when walked from the end.
    EXPECT_TRUE(std::is_sorted(opaque.begin(), opaque.end()));
    EXPECT_TRUE(std::is_sorted(seeThrough.rbegin(), seeThrough.rend()));
    EXPECT_EQ(seeThrough.size(), 2u);
    // Something behind the camera is culled.
    box(-40.0f, 1.0f);
    EXPECT_EQ(build(e).culled, 1);
}

TEST(RenderWorldTest, SortKeyFieldsSaturateInsteadOfSpillingIntoTheirNeighbours) {
    // Checked while compiling: a value too big for the field becomes the field's maximum and sets
    // no bit outside its mask. Wrapped or spilled bits would change the order by a neighbouring
    // field.
    constexpr std::uint64_t big = SortKey::Opaque::mesh.put(1u << 20);
    static_assert(SortKey::Opaque::mesh.get(big) == SortKey::Opaque::mesh.max());
    static_assert((big & ~SortKey::Opaque::mesh.mask()) == 0);
    struct Case {
        SortKey::Field field;
        std::uint64_t value;
    };
    const Case cases[] = {{SortKey::Opaque::texture, 4096},    {SortKey::Opaque::texture, 70000},
                          {SortKey::Opaque::queue, 5000},      {SortKey::Opaque::depth, 1u << 21},
                          {SortKey::Transparent::mesh, 20000}, {SortKey::Transparent::farness, ~0ull}};
    for (const Case& c : cases) {
        const std::uint64_t k = c.field.put(c.value);
        EXPECT_EQ(k & ~c.field.mask(), 0u) << c.field.shift;
        EXPECT_EQ(c.field.get(k), std::min(c.value, c.field.max()));
    }
    // A field is a shift and a width. {0, 8} takes bits 0 to 7 and {4, 8} bits 4 to 11, so they
    // share 4 to 7; {60, 8} would run to bit 67 of a 64-bit key.
    const SortKey::Field overlapping[] = {{0, 8}, {4, 8}};
    const SortKey::Field tooWide[] = {{60, 8}};
    EXPECT_FALSE(SortKey::fits(overlapping));
    EXPECT_FALSE(SortKey::fits(tooWide));
    EXPECT_TRUE(SortKey::fits(kOpaqueLayout));
}

TEST(RenderWorldTest, ViewsFollowCameraDepthAndACoveredViewIsHidden) {
    TestEngine e;
    EXPECT_EQ(build(e).views.size(), 1u) << "without a camera: the default eye";
    // get returns a pointer, so [0] is the camera itself. Its depth is left alone, which ties it
    // with the third camera below.
    Camera& main = cameraAt(e, {0, 0, -10}, {0, 0, 0}).get<Camera>()[0];
    Camera& mini = cameraAt(e, {0, 50, 0}, {0, 0, 0}).get<Camera>()[0];
    mini.depth = 1.0f;
    mini.viewport = {0.75f, 0.75f, 0.25f, 0.25f};
    // Enabled after main at the same depth, so it goes below it; views are listed from the bottom
    // up, which puts it at index 0.
    Camera& opening = cameraAt(e, {5, 5, 5}, {0, 0, 0}).get<Camera>()[0];
    const FramePacket& p = build(e);
    ASSERT_EQ(p.views.size(), 3u);
    // Equal depths: the camera enabled first ends on top of them; the deeper one above all.
    EXPECT_EQ(p.views[0].eye, opening.transform().position());
    EXPECT_TRUE(p.views[0].hidden) << "the main camera covers it";
    EXPECT_EQ(p.views[1].eye, main.transform().position());
    EXPECT_FALSE(p.views[1].hidden);
    EXPECT_EQ(p.views[2].eye, mini.transform().position());
    EXPECT_FALSE(p.views[2].hidden) << "a corner view covers nothing whole";
    EXPECT_EQ(p.views[2].viewport, mini.viewport);
}

TEST(RenderWorldTest, ARawHeightFileIsDrawnAsTheColliderReadsIt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("shoreline_render_r16-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "heightfields");
    {
        // The inner block closes the stream, so the samples are on disk before the engine looks
        // for them.
        std::ofstream f(dir / "heightfields" / "bump.r16", std::ios::binary);
        for (int i = 0; i < 4 * 3; ++i) {
            const std::uint16_t v = static_cast<std::uint16_t>(i * 5000);
            // The low byte goes first: 25000 is 0x61A8, written as A8 then 61.
            f.put(static_cast<char>(v & 0xFF)).put(static_cast<char>(v >> 8));
        }
    }
    GameEngineOptions options;
    options.contentDir = dir.string();
    TestEngine e(options);
    SceneObject& ground = e.createObject("Ground");
    TerrainCollider& terrain = ground.add<TerrainCollider>();
    terrain.heightsFile = "heightfields/bump.r16";
    // Only the columns are given; the rows follow from the file, 12 samples / 4 = 3.
    terrain.columns = 4;
    terrain.size = {30, 6, 20};
    // No mesh name is set, so the heights come from the collider on the same object.
    ground.add<MeshRenderer>().mesh = MeshKind::Heightfield;
    RaycastHit hit; // the collider builds its grid when the physics world first needs it
    ASSERT_TRUE(e.service<PhysicsWorld>().raycast({10, 50, 10}, {0, -1, 0}, 100, hit));
    const FramePacket& p = build(e);
    ASSERT_EQ(p.items.size(), 1u);
    const MeshSource& source = e.service<RenderWorld>().meshes()[p.items[0].mesh];
    ASSERT_EQ(source.kind, MeshSource::Kind::Heightfield);
    ASSERT_TRUE(source.grid);
    EXPECT_EQ(source.grid->columns, terrain.gridColumns());
    EXPECT_EQ(source.grid->rows, terrain.gridRows());
    EXPECT_EQ(source.grid->rows, 3);
    // Sample 5 is row 1, column 1 in rows of four. It was written as 5 * 5000 and is kept as a
    // fraction of 65535, about 0.381.
    EXPECT_FLOAT_EQ(source.grid->samples[5], 25000.0f / 65535.0f);
    EXPECT_EQ(source.size, terrain.size);
    // The height field's mesh goes with its renderer.
    const MeshId id = p.items[0].mesh;
    ground.get<MeshRenderer>()->setEnabled(false);
    // No packet is built in between: disabling the renderer frees the entry at once. The entry
    // stays in the table, so the old id can still be looked up.
    EXPECT_EQ(e.service<RenderWorld>().meshes()[id].kind, MeshSource::Kind::Free);
    std::filesystem::remove_all(dir);
}

namespace {
/** A small scene for the kept placements: a box in a group, a quad beside it, another group aside. */
struct KeptScene {
    SceneObject* group = nullptr;
    SceneObject* aside = nullptr;
    SceneObject* box = nullptr;
    MeshRenderer* boxRenderer = nullptr;
    QuadRenderer* quad = nullptr;
    // Each scene makes its own material, so a change in the kept world cannot reach the fresh one
    // through it.
    MaterialHandle shared = std::make_shared<Material>();

    // The pointers go into the engine's objects, so the engine must outlive the scene; the tests
    // declare it first.
    explicit KeptScene(Engine& e) {
        cameraAt(e, {0, 2, -10}, {0, 0, 0});
        group = &e.createObject("Group");
        aside = &e.createObject("Aside");
        // Away from the group, so that a box taking this parent with its local position kept moves
        // from {0, 0, 5} to {10, 0, 5} in the world.
        aside->transform.setPosition({10, 0, 0});
        box = &e.createObject("Box", group);
        box->transform.setLocalPosition({0, 0, 5});
        boxRenderer = &box->add<MeshRenderer>();
        boxRenderer->setSharedMaterial(shared);
        SceneObject& q = e.createObject("Quad", group);
        q.transform.setLocalPosition({-2, 1, 0});
        quad = &q.add<QuadRenderer>();
    }
};

/** The packet as a list of comparable lines: each item with its instance, then the counts. */
std::vector<std::string> packetLines(const FramePacket& p) {
    // Text is a copy, so the lines of one packet can be held against those of a later one. fmt
    // prints a float with enough digits to tell it from its neighbours, so equal lines mean equal
    // values.
    std::vector<std::string> lines;
    for (const DrawItem& i : p.items) {
        std::string line = fmt::format("key {:016x} mesh {} texture {} shader {} casts {}", i.key, i.mesh,
                                       i.texture, static_cast<int>(i.shader), i.castShadows);
        if (i.kind == DrawItem::Kind::Mesh) {
            const DrawInstance& d = p.instances[i.instance];
            for (int c = 0; c < 4; ++c)
                line += fmt::format(" ({} {} {} {})", d.model[c].x, d.model[c].y, d.model[c].z, d.model[c].w);
            line += fmt::format(" colour ({} {} {} {})", d.colour.r, d.colour.g, d.colour.b, d.colour.a);
        }
        lines.push_back(line);
    }
    lines.push_back(fmt::format("opaque {} in view {} culled {}", p.opaqueCount, p.opaqueInView, p.culled));
    return lines;
}
} // namespace

TEST(RenderWorldTest, AChangeReachesTheVeryNextPacketThoughPlacementsAreKept) {
    // Each change is made once in a world that has built packets before it (and so keeps placements and
    // keys), and once in a world that builds its first packet after it: the two packets must agree, and
    // must differ from the packet before the change.
    struct Case {
        const char* what;
        std::function<void(KeptScene&)> change;
    };
    const Case cases[] = {
        {"the box moved",
         [](KeptScene& s) {
             s.box->transform.setLocalPosition({1, 0, 5});
         }},
        {"its parent moved",
         [](KeptScene& s) {
             // The box's own local position is untouched here, so a kept placement must notice the
             // parent above it.
             s.group->transform.setPosition({0, 0, 3});
         }},
        {"its parent turned",
         [](KeptScene& s) {
             s.group->transform.setEulerAngles({0, 30, 0});
         }},
        {"its parent was scaled",
         [](KeptScene& s) {
             s.group->transform.setLocalScale({2, 2, 2});
         }},
        {"it went under another parent", [](KeptScene& s) { s.box->setParent(s.aside, false); }},
        {"its size changed",
         [](KeptScene& s) {
             s.boxRenderer->size = {2, 1, 3};
         }},
        {"the quad's size changed",
         [](KeptScene& s) {
             s.quad->size = {3, 2};
         }},
        {"its mesh changed", [](KeptScene& s) { s.boxRenderer->mesh = MeshKind::Sphere; }},
        {"it stopped casting shadows", [](KeptScene& s) { s.boxRenderer->castShadows = false; }},
        {"its material turned see-through", [](KeptScene& s) { s.shared->colour.a = 0.5f; }},
        {"its material's colour changed",
         [](KeptScene& s) {
             s.shared->colour = {1, 0, 0, 1};
         }},
        {"its material's queue changed", [](KeptScene& s) { s.shared->renderQueue = 2500; }},
        {"its material's texture changed", [](KeptScene& s) { s.shared->texture = "sand"; }},
        {"its material's shader changed", [](KeptScene& s) { s.shared->shader = "unlit"; }},
        {"it took another material",
         [](KeptScene& s) {
             auto own = std::make_shared<Material>();
             own->colour = {0, 1, 0, 1};
             s.boxRenderer->setMaterial(own);
         }},
        {"it moved while switched off",
         [](KeptScene& s) {
             // The move happens while the renderer is out of the world's list; its placement from
             // before must not come back with it.
             s.boxRenderer->setEnabled(false);
             s.box->transform.setLocalPosition({0, 3, 5});
             s.boxRenderer->setEnabled(true);
         }},
        {"its group moved while inactive",
         [](KeptScene& s) {
             s.group->setActive(false);
             s.group->transform.setPosition({0, -1, 2});
             s.group->setActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine kept;
        KeptScene keptScene(kept);
        // The first packet fills what is kept and the second is built from it, so before already
        // comes from kept state.
        build(kept);
        const std::vector<std::string> before = packetLines(build(kept));
        c.change(keptScene);
        const std::vector<std::string> after = packetLines(build(kept));

        TestEngine fresh;
        KeptScene freshScene(fresh);
        // The change comes before this world's first packet, so nothing kept can be stale. Both
        // scenes are made by the same steps, so the lines can agree down to ids and keys.
        c.change(freshScene);
        EXPECT_EQ(after, packetLines(build(fresh)));
        // Without this check, a change that both worlds missed would pass.
        EXPECT_NE(after, before) << "the change shows";
    }
}

TEST(RenderWorldTest, BoundsLearntForANamedMeshCullItFromTheNextPacket) {
    TestEngine e;
    KeptScene s(e);
    s.boxRenderer->mesh = MeshKind::Named;
    s.boxRenderer->meshName = "crate";
    RenderWorld& world = e.service<RenderWorld>();
    // Builds a new packet at each call and picks the ids past the fixed meshes, which leaves out
    // the quad.
    const auto crates = [&] {
        std::vector<MeshId> found;
        for (const DrawItem& i : build(e).items)
            if (i.mesh >= RenderWorld::FixedMeshCount) found.push_back(i.mesh);
        return found;
    };
    const std::vector<MeshId> first = crates();
    ASSERT_EQ(first.size(), 1u) << "unknown bounds are never culled";
    // Kept now, because once culled the crate no longer appears in a packet to give its id.
    const MeshId crate = first[0];
    // The backend reads the file: the mesh lies 200 m behind the camera in its own space.
    world.setMeshBounds(crate, {0, 0, -200}, 1.0f);
    // The crate stands at z = 5, so these bounds centre on z = -195, well behind the eye at -10.
    EXPECT_TRUE(crates().empty());
    world.setMeshBounds(crate, {0, 0, 0}, 1.0f);
    EXPECT_EQ(crates().size(), 1u);
}

TEST(RenderWorldTest, ATerrainTileShownAgainDrawsTheSamplesItReadBefore) {
    // The detail levels of a tile name one height file and take turns: the file is read once.
    TestEngine e;
    cameraAt(e, {0, 50, -50}, {0, 0, 0});
    const auto tile = [&](const char* name) -> MeshRenderer& {
        MeshRenderer& r = e.createObject(name).add<MeshRenderer>();
        r.mesh = MeshKind::Heightfield;
        r.meshName = "beach_tile_01";
        r.size = {200, 20, 200};
        return r;
    };
    MeshRenderer& high = tile("High 1");
    MeshRenderer& low = tile("Low 1");
    // One version is on at a time, so each packet has one height field to find.
    low.setEnabled(false);
    RenderWorld& world = e.service<RenderWorld>();
    // Returns the address of the grid behind the drawn height field, or null if the packet has
    // none. Comparing addresses tells the same samples from an equal copy.
    const auto gridDrawn = [&]() -> const HeightGrid* {
        const FramePacket& p = build(e);
        for (const DrawItem& i : p.items)
            if (world.meshes()[i.mesh].kind == MeshSource::Kind::Heightfield)
                return world.meshes()[i.mesh].grid.get();
        return nullptr;
    };
    const HeightGrid* read = gridDrawn();
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->hasSurface());
    for (int i = 0; i < 3; ++i) {
        // For a moment neither version is enabled, so the samples must outlast their last user.
        high.setEnabled(false);
        low.setEnabled(true);
        EXPECT_EQ(gridDrawn(), read) << "the low version draws the samples already read";
        low.setEnabled(false);
        high.setEnabled(true);
        EXPECT_EQ(gridDrawn(), read);
    }
}
