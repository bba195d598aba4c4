// Pictures whose sides are not powers of two go up stretched to the next ones: the stretch keeps a clamped
// picture's edges as they are and lets a repeating one blend into its opposite edge, so that it still tiles.
#include "platform/content/ImageLimits.h"
#include "platform/gles3/TextureCache.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {
/** One row of RGBA pixels whose red channel is `reds` (the others 0, 0, 255). */
std::vector<unsigned char> row(const std::vector<int>& reds) {
    std::vector<unsigned char> rgba;
    for (int r : reds)
        rgba.insert(rgba.end(), {static_cast<unsigned char>(r), 0, 0, 255});
    return rgba;
}
std::vector<int> reds(const std::vector<unsigned char>& rgba) {
    std::vector<int> out;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        out.push_back(rgba[i]);
    return out;
}
} // namespace

TEST(TextureResampleTest, StretchBlendsNeighboursAndTreatsEdgesByWrapMode) {
    struct Case {
        const char* what;
        std::vector<int> from;
        int to;
        bool repeat;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"clamped edges keep their colour", {0, 200}, 4, false, {0, 50, 150, 200}},
        {"repeating edges meet the other side", {0, 200}, 4, true, {50, 50, 150, 150}},
        {"same size is a copy", {7, 99, 250}, 3, false, {7, 99, 250}},
        {"a solid picture stays solid", {90, 90, 90}, 4, true, {90, 90, 90, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> from = row(c.from);
        const std::vector<unsigned char> out =
            TextureCache::resampled(from.data(), static_cast<int>(c.from.size()), 1, c.to, 1, c.repeat);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(c.to) * 4);
        EXPECT_EQ(reds(out), c.expected);
        for (std::size_t i = 0; i < out.size(); i += 4)
            EXPECT_EQ(out[i + 3], 255); // alpha untouched where the picture is opaque
    }
}

TEST(TextureResampleTest, RowsAndColumnsStretchIndependently) {
    // 1 x 2 (a dark row over a light one) to 2 x 4: columns repeat, rows blend as a clamped column.
    const std::vector<unsigned char> from = {0, 0, 0, 255, 200, 200, 200, 255};
    const std::vector<unsigned char> out = TextureCache::resampled(from.data(), 1, 2, 2, 4, false);
    ASSERT_EQ(out.size(), 2u * 4u * 4u);
    const int expected[4] = {0, 50, 150, 200};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            EXPECT_EQ(out[(static_cast<std::size_t>(y) * 2 + x) * 4 + 1], expected[y]);
        }
}

TEST(TextureResampleTest, PicturesGoUpAtPowerOfTwoSidesUnlessThatPassesTheLargestPicture) {
    static_assert(maxImagePixels == std::int64_t{4096} * 4096, "the last two cases stand either side of it");
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const std::vector<Case> cases = {
        {160, 48, 256, 64},       // the button face
        {24, 24, 32, 32},         // the page dot
        {256, 256, 256, 256},     // already powers of two
        {1, 1, 1, 1},             // one pixel
        {4096, 3000, 4096, 4096}, // just within the largest picture
        {5000, 3000, 5000, 3000}, // 8192 x 4096 would pass it: kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        int w = 0, h = 0;
        TextureCache::uploadSize(c.width, c.height, w, h);
        EXPECT_EQ(w, c.toWidth);
        EXPECT_EQ(h, c.toHeight);
    }
}
