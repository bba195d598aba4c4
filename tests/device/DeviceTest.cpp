/*
 * Checks which addresses the device agrees to open and how a screenshot request becomes a record
 * or a PNG file. Headless, requests are only recorded. Windowed, they wait until
 * writePendingScreenshots fetches pixels from the frame reader and writes them to the screenshot
 * folder. The fixture gives the device a temporary folder, so a test can look at what was written,
 * and counts warnings in the engine log.
 */
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/device/PngWriter.h"
#include "tests/support/TestEngine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

namespace {
struct DeviceTest : ::testing::Test {
    TestEngine engine;
    // Members are initialised in the order declared, so engine has to stand above this reference
    // into it.
    Device& device = engine.service<Device>();
    // The process id keeps test processes that run at the same time out of each other's folder.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("device-test-" + std::to_string(getpid()));
    void SetUp() override {
        std::filesystem::create_directories(folder);
        device.setScreenshotFolder(folder.string());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const LogLine& l : engine.log.lines())
            n += l.level == LogLine::Level::Warning;
        return n;
    }
};
} // namespace

TEST_F(DeviceTest, OnlyHttpAndHttpsAddressesOpen) {
    // The scheme may be in capitals, but something must follow it, and a space, a line break or
    // anything before the scheme gets the address refused.
    const struct {
        const char* address;
        bool opens;
    } cases[] = {
        {"https://example.org/store/apps/details?id=com.example.game", true},
        {"http://example.org/intent/tweet?status=+https://example.org/x", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"", false},
        {" https://example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},
        {"--https://example.org", false},
    };
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        // The log keeps growing over the loop, so only the difference is checked: one warning for
        // a refusal, none for an accepted address.
        const std::size_t before = warnings();
        EXPECT_EQ(device.openUrl(c.address), c.opens) << c.address;
        EXPECT_EQ(warnings(), before + (c.opens ? 0 : 1)) << "a refusal is logged: " << c.address;
        if (c.opens) opened.push_back(c.address);
    }
    EXPECT_EQ(device.openedUrls(), opened)
        << "headless, accepted addresses are recorded, refused ones are not";
}

TEST_F(DeviceTest, HeadlessScreenshotIsRecordedAtItsSuperSizeAndNothingIsWritten) {
    EXPECT_EQ(device.screenWidth(), 1280);
    EXPECT_EQ(device.screenHeight(), 720);
    EXPECT_TRUE(device.captureScreenshot("ScreenShot-1280X720-0.png", 3));
    EXPECT_TRUE(device.captureScreenshot("small.png", 0));
    // Names that lead out of the folder or into a subfolder are refused, as is an empty one, and
    // leave no record: the count below stays at 2.
    for (const char* bad : {"../escape.png", "shots/a.png", "..", ""})
        EXPECT_FALSE(device.captureScreenshot(bad, 1)) << bad;
    engine.runFrame(1.0f / 60);

    ASSERT_EQ(device.screenshots().size(), 2u);
    EXPECT_EQ(device.screenshots()[0].file, "ScreenShot-1280X720-0.png");
    EXPECT_EQ(device.screenshots()[0].width, 3840);
    EXPECT_EQ(device.screenshots()[0].height, 2160);
    EXPECT_EQ(device.screenshots()[1].width, 1280) << "a super size below 1 counts as 1";
    // The reader would succeed, so a result of 0 means that headless requests were never queued
    // for writing.
    device.setFrameReader([](int, int, std::vector<std::uint8_t>&) { return true; });
    EXPECT_EQ(device.writePendingScreenshots(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(DeviceTest, WindowedScreenshotIsWrittenAsPngTheRightWayUp) {
    device.setWindowed(true);
    device.setScreenSize(3, 2);
    ASSERT_TRUE(device.captureScreenshot("shot.png", 2));
    int asked = 0;
    // The frame read back bottom row first: red at the bottom, blue at the top.
    const auto read = [&asked](int w, int h, std::vector<std::uint8_t>& rgba) {
        // Packs the requested size into one number: 3x2 at super size 2 is 6x4, giving 604.
        asked = w * 100 + h;
        rgba.assign(static_cast<std::size_t>(w * h * 4), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &rgba[static_cast<std::size_t>((y * w + x) * 4)];
                // Row 0 is the bottom, so rows 0 and 1 of 4 get red (byte 0) and rows 2 and 3 get
                // blue (byte 2).
                p[y < h / 2 ? 0 : 2] = 255;
                // Green grows by 40 per column, which would expose a picture mirrored left to
                // right. The last column has 5 * 40 = 200.
                p[1] = static_cast<std::uint8_t>(x * 40);
                p[3] = 255;
            }
        return true;
    };
    device.setFrameReader(read);
    EXPECT_EQ(device.writePendingScreenshots(), 1);
    EXPECT_EQ(asked, 604);
    EXPECT_EQ(device.writePendingScreenshots(), 0) << "each request is written once";

    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, so the index steps below can
    // rely on 4 bytes per pixel.
    stbi_uc* png = stbi_load((folder / "shot.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(png[2], 255) << "top-left is blue";
    EXPECT_EQ(png[0], 0);
    const std::size_t bottomRight = static_cast<std::size_t>(((h - 1) * w + (w - 1)) * 4);
    EXPECT_EQ(png[bottomRight], 255) << "bottom-right is red";
    EXPECT_EQ(png[bottomRight + 1], 200);
    stbi_image_free(png);

    std::string why;
    // A 2x2 picture needs 16 bytes and gets 3, so the write is refused with the size named in the
    // reason.
    EXPECT_FALSE(PngWriter::write((folder / "bad.png").string(), 2, 2, std::vector<std::uint8_t>(3),
                                  PngWriter::Rows::TopDown, &why));
    EXPECT_NE(why.find("2x2"), std::string::npos) << why;
    // The pixel count is right this time; the failure comes from the folder that does not exist.
    EXPECT_FALSE(PngWriter::write((folder / "none" / "x.png").string(), 1, 1, std::vector<std::uint8_t>(4),
                                  PngWriter::Rows::TopDown, &why));
}
