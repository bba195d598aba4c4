// Each kind of renderer makes pixels, offscreen (SDL_VIDEODRIVER=offscreen on Mesa's llvmpipe): the same
// frame is drawn with the thing and without it, and the thing must change a fair patch of the picture. A
// kind that the frame packet forgets changes nothing and fails here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/PngWriter.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/QuadRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sky.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowPresenter.h"
#include "tests/support/TestEngine.h"

namespace {
namespace fs = std::filesystem;

/** A content folder of its own: the font, and a ridge as a PNG and as raw 16-bit samples. */
std::string probeContent() {
    const fs::path dir =
        fs::temp_directory_path() / ("shoreline_renderer_kinds-" + std::to_string(::getpid()));
    fs::create_directories(dir / "heightfields");
    fs::create_directories(dir / "fonts");
    fs::copy_file(fs::path(SHORELINE_TEST_CONTENT_DIR) / "fonts" / "DejaVuSans.ttf",
                  dir / "fonts" / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
    const int n = 16;
    std::vector<std::uint8_t> rgba;
    std::ofstream raw(dir / "heightfields" / "ridge.r16", std::ios::binary);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // The height depends on x alone, so the ridges run along z, and it stays within 0 to
            // 1. At x = 0 it is 0.5, which becomes 32767 in 16 bits and 127 in 8, so both files
            // hold the same shape at different precision.
            const float h = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.6f);
            const auto v16 = static_cast<std::uint16_t>(h * 65535.0f);
            // Low byte first, one row of x after another: 16 samples to a row.
            raw.put(static_cast<char>(v16 & 0xFF)).put(static_cast<char>(v16 >> 8));
            const auto v8 = static_cast<std::uint8_t>(h * 255.0f);
            rgba.insert(rgba.end(), {v8, v8, v8, 255});
        }
    PngWriter::write((dir / "heightfields" / "ridge.png").string(), n, n, rgba);
    return dir.string();
}

MaterialHandle colour(glm::vec4 c, const char* shader = "unlit") {
    auto m = std::make_shared<Material>();
    m->colour = c;
    m->shader = shader;
    return m;
}

struct RendererKindsTest : ::testing::Test {
    // Made in SetUp rather than with the fixture, because its options need the content folder
    // first. The presenter below is the engine's own service and is not deleted here.
    std::unique_ptr<TestEngine> engine;
    WindowPresenter* screen = nullptr;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameEngineOptions options;
        options.contentDir = probeContent();
        engine = std::make_unique<TestEngine>(options);
        screen = &engine->service<WindowPresenter>();
        std::string why;
        // A failed ASSERT in SetUp keeps the test body from running, so nothing below asks a
        // closed window for its renderer.
        ASSERT_TRUE(screen->open(WindowOptions{}, why)) << why;
        SceneObject& cam = engine->createObject("Camera");
        cam.transform.setPosition({0, 4, -12});
        cam.transform.lookAt({0, 1, 0});
        cam.add<Camera>();
    }

    std::vector<std::uint8_t> frame() {
        // The picture is read back right after the frame is run, at 640 x 360, the size the pixel
        // counts below are measured against.
        engine->runFrame(1.0f / 60);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(screen->renderer()->readPixels(640, 360, rgba));
        return rgba;
    }

    /** Pixels of the frame that differ clearly with `thing` shown and hidden. */
    int changedBy(Behaviour& thing) {
        // The thing is hidden by disabling it, so but for 1/60 s of engine time the rest of the
        // scene is the same in both frames. It is left enabled, as it was found.
        const std::vector<std::uint8_t> with = frame();
        thing.setEnabled(false);
        const std::vector<std::uint8_t> without = frame();
        thing.setEnabled(true);
        int n = 0;
        // Four bytes a pixel. If the first read leaves no picture, the loop does not run and the
        // count of 0 fails the case.
        for (std::size_t i = 0; i + 3 < with.size(); i += 4) {
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d += std::abs(static_cast<int>(with[i + k]) - static_cast<int>(without[i + k]));
            // The three channel differences add up to 765 at most; a sum over 24 counts, so 10 +
            // 10 + 4 is passed over and 10 + 10 + 5 is a changed pixel. Slight shading differences
            // therefore do not add up to a pass.
            n += d > 24;
        }
        return n;
    }

    SceneObject& widget(const char* name, glm::vec2 at, glm::vec2 size) {
        SceneObject& root = engine->createObject("Canvas");
        root.add<Canvas>();
        SceneObject& o = engine->createObject(name, &root);
        RectTransform& rt = o.add<RectTransform>();
        // With both anchors on one point the rect does not stretch with its parent, so the size
        // delta is its size; with the pivot at {0, 0} the position is its corner. {100, 100} and
        // {200, 100} cover 100 to 300 by 100 to 200.
        rt.setAnchors({0, 0}, {0, 0});
        rt.setPivot({0, 0});
        rt.setAnchoredPosition(at);
        rt.setSizeDelta(size);
        return o;
    }
};
} // namespace

TEST_F(RendererKindsTest, EveryKindOfRendererMakesPixels) {
    struct Case {
        const char* kind;
        std::function<Behaviour&(Engine&)> make;
        int atLeast; // changed pixels of 640 x 360
    };
    const auto at = [](Engine& e, const char* name, glm::vec3 p) -> SceneObject& {
        SceneObject& o = e.createObject(name);
        o.transform.setPosition(p);
        return o;
    };
    // The floors are rough shares of 230400 pixels: 20000 is about 9 %, 500 about 0.2 %. They ask
    // for a clear patch, not an exact picture.
    const Case cases[] = {
        {"mesh",
         [&](Engine& e) -> Behaviour& {
             MeshRenderer& r = at(e, "Box", {0, 1, 0}).add<MeshRenderer>();
             r.size = {2, 2, 2};
             r.setMaterial(colour({1, 0, 0, 1}, "lit"));
             return r;
         },
         2000},
        {"skinned mesh",
         [&](Engine& e) -> Behaviour& {
             SkinnedMeshRenderer& r = at(e, "Body", {0, 1, 0}).add<SkinnedMeshRenderer>();
             r.setMaterial(colour({0, 1, 0, 1}));
             return r;
         },
         500},
        {"quad",
         [&](Engine& e) -> Behaviour& {
             QuadRenderer& r = at(e, "Ring", {0, 1, 0}).add<QuadRenderer>();
             r.size = {3, 3};
             r.setMaterial(colour({1, 1, 0, 1}));
             return r;
         },
         2000},
        {"particles",
         [&](Engine& e) -> Behaviour& {
             ParticleEffect& fx = at(e, "Spray", {0, 0, 0}).add<ParticleEffect>();
             fx.rate = 200;
             fx.lifetime = 2;
             fx.speed = 1.5f;
             fx.size = 0.8f;
             fx.startColour = {1, 0.2f, 1, 1};
             fx.endColour = {1, 0.2f, 1, 0.5f};
             // Half a second at 200 a second gives about 100 particles, none yet at the end of
             // their 2 s, so the compared frames have something to show.
             for (int i = 0; i < 30; ++i)
                 e.runFrame(1.0f / 60);
             return fx;
         },
         500},
        {"height field from a PNG",
         [&](Engine& e) -> Behaviour& {
             MeshRenderer& r = at(e, "Dunes", {-10, -2, -2}).add<MeshRenderer>();
             r.mesh = MeshKind::Heightfield;
             // The name alone finds ridge.png in heightfields; no collider stands beside this one.
             r.meshName = "ridge";
             r.size = {20, 4, 20};
             r.setMaterial(colour({0.9f, 0.7f, 0.2f, 1}, "lit"));
             return r;
         },
         5000},
        {"height field from .r16",
         [&](Engine& e) -> Behaviour& {
             SceneObject& o = at(e, "Hills", {-10, -2, -2});
             TerrainCollider& t = o.add<TerrainCollider>();
             // Here the renderer names no mesh and takes its heights from the collider: 256
             // samples in 16 columns make 16 rows.
             t.heightsFile = "heightfields/ridge.r16";
             t.columns = 16;
             t.size = {20, 4, 20};
             MeshRenderer& r = o.add<MeshRenderer>();
             r.mesh = MeshKind::Heightfield;
             r.setMaterial(colour({0.2f, 0.7f, 0.9f, 1}, "lit"));
             return r;
         },
         5000},
        {"sea",
         [&](Engine& e) -> Behaviour& {
             MeshRenderer& r = at(e, "Sea", {0, 0, 0}).add<MeshRenderer>();
             r.mesh = MeshKind::Plane;
             r.size = {400, 1, 400};
             r.setMaterial(colour({0.1f, 0.3f, 0.6f, 0.9f}, "sea"));
             return r;
         },
         20000},
        {"sea on a box (its own vertices, not the sea's grid)",
         [&](Engine& e) -> Behaviour& {
             MeshRenderer& r = at(e, "Buoy", {0, 1, 0}).add<MeshRenderer>();
             r.size = {2, 2, 2};
             r.setMaterial(colour({0.9f, 0.2f, 0.1f, 1}, "sea"));
             return r;
         },
         2000},
        {"sky",
         [&](Engine& e) -> Behaviour& {
             Sky& s = at(e, "Air", {0, 0, 0}).add<Sky>();
             s.zenith = {1, 0.3f, 0};
             s.horizon = {1, 0.5f, 0};
             return s;
         },
         20000},
        {"image",
         [&](Engine&) -> Behaviour& {
             Image& i = widget("Panel", {100, 100}, {200, 100}).add<Image>();
             i.color = {0, 0, 0, 1};
             return i;
         },
         4000},
        {"text",
         [&](Engine&) -> Behaviour& {
             Text& t = widget("Label", {100, 400}, {600, 100}).add<Text>();
             t.text = "SHORELINE";
             t.fontSize = 60;
             t.color = {0, 0, 0, 1};
             return t;
         },
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The cases share one engine and one camera. Each thing is made, compared and destroyed,
        // and a frame is run before the next, so that no earlier thing covers a later one.
        Behaviour& thing = c.make(*engine);
        const int changed = changedBy(thing);
        EXPECT_GT(changed, c.atLeast);
        engine->destroy(thing.object());
        engine->runFrame(1.0f / 60);
    }
    // A height field drawn flat could still change enough pixels to pass its floor, so the log
    // must not speak of one.
    for (const LogLine& l : engine->log.lines())
        EXPECT_EQ(l.text.find("flat plane"), std::string::npos) << l.text;
}
