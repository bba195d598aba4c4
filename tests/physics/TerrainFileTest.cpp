// Height fields read from a file of the content (beside the scene), as a PNG or as raw 16-bit samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/PngWriter.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TerrainCollider.h"
#include "tests/scene/SceneTestKit.h"
#include "tests/support/TestEngine.h"

namespace {
/** 3 x 3 samples, 0 at the edges and `peak` (of 65535) in the middle, as little-endian 16-bit words. */
std::string rawGrid(unsigned peak, std::size_t cut = 0) {
    std::string bytes;
    for (int i = 0; i < 9; ++i) {
        const unsigned v = i == 4 ? peak : 0;
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    }
    return bytes.substr(0, bytes.size() - cut);
}
} // namespace

TEST(TerrainFile, HeightsComeFromAPngOrRawSamplesInTheContent) {
    SceneTestContent content;
    content.write("scenes/dune.r16", rawGrid(32768));
    content.write("scenes/short.r16", rawGrid(32768, 1));
    std::vector<std::uint8_t> rgba(9 * 4, 0);
    for (int c = 0; c < 3; ++c)
        rgba[4 * 4 + c] = 255; // the middle pixel white: the top
    for (int i = 0; i < 9; ++i)
        rgba[i * 4 + 3] = 255;
    ASSERT_TRUE(PngWriter::write(content.path() + "/scenes/dune.png", 3, 3, rgba));
    GameEngineOptions options;
    options.contentDir = content.path();
    TestEngine engine(options);

    struct Case {
        const char* file;
        float peak; // height of the middle sample over a size.y of 8; < 0: collides as nothing
        const char* warning;
    } cases[] = {
        {"scenes/dune.png", 8.0f, nullptr},
        {"scenes/dune.r16", 8.0f * 32768 / 65535, nullptr},
        {"scenes/short.r16", -1, "content/scenes/short.r16: 17 bytes are not whole rows of 3 16-bit samples"},
        {"scenes/none.r16", -1, "TerrainCollider cannot read content/scenes/none.r16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        engine.log.clearCapture();
        SceneObject& ground = engine.createObject("Ground");
        auto& t = ground.add<TerrainCollider>();
        t.heightsFile = c.file;
        t.columns = 3; // rows of the raw files
        t.size = {20, 8, 20};
        RaycastHit hit;
        const bool seen = engine.service<PhysicsWorld>().raycast({10, 50, 10}, {0, -1, 0}, 100, hit);
        if (c.peak >= 0) {
            ASSERT_TRUE(seen);
            EXPECT_NEAR(hit.point.y, c.peak, 1e-3f);
            EXPECT_EQ(t.gridColumns(), 3);
            EXPECT_EQ(t.gridRows(), 3);
        } else {
            EXPECT_FALSE(seen);
            bool warned = false;
            for (const LogLine& l : engine.log.lines())
                warned = warned || l.text.find(c.warning) != std::string::npos;
            EXPECT_TRUE(warned);
        }
        engine.destroy(ground);
    }
}
