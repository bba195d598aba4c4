// Height fields read from a file of the content (beside the scene), as a PNG or as raw 16-bit samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/ImageLimits.h"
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

/** The header of a grey 16-bit PNG of `width` x `height` samples, and no image data. */
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((v >> shift) & 0xff);
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x10\0\0\0\0", 5); // 16 bits, grey, no interlace
    be32(0);                               // the checksum, which the header reader does not ask for
    be32(0);
    png += "IEND";
    be32(0);
    return png;
}
} // namespace

TEST(TerrainFile, HeightsComeFromAPngOrRawSamplesInTheContent) {
    SceneTestContent content;
    content.write("scenes/dune.r16", rawGrid(32768));
    content.write("scenes/short.r16", rawGrid(32768, 1));
    content.write("scenes/huge.png", pngHeader(20000, 20000));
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
        {"scenes/huge.png", -1, "content/scenes/huge.png: 20000 x 20000 pixels, more than"},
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

TEST(ImageLimits, SizesAreJudgedFromTheHeader) {
    const struct {
        const char* name;
        std::string bytes;
        const char* says; // nullptr: accepted
    } cases[] = {
        {"a small height field", pngHeader(41, 41), nullptr},
        {"the largest square", pngHeader(4096, 4096), nullptr},
        {"20000 x 20000 samples", pngHeader(20000, 20000), "20000 x 20000 pixels"},
        {"one side too long", pngHeader(9000, 2), "9000 x 2 pixels"},
        {"too many pixels", pngHeader(8192, 8192), "8192 x 8192 pixels"},
        {"not a picture", "GIF? no", "not a picture the game reads"},
        {"nothing", "", "not a picture"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(checkImageHeader(c.bytes, why), c.says == nullptr) << c.name << ": " << why;
        if (c.says) {
            EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        }
    }
    std::string why;
    EXPECT_TRUE(checkGridSamples(4096u * 4096u, why));
    EXPECT_FALSE(checkGridSamples(4096u * 4096u + 1, why));
    EXPECT_FALSE(checkGridSamples(std::uint64_t{1} << 63, why));
    EXPECT_NE(why.find("more than"), std::string::npos) << why;
}
