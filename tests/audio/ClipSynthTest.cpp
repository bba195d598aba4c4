/*
 * Guards the synthesised clips in two ways. One test writes a fresh set to a temporary folder,
 * compares it with the content folder and loads each file back to check its format and length. The
 * other looks at the raw samples of the looping hum for a click at the seam.
 */
#include "platform/audio/ClipSynth.h"
#include "platform/audio/AudioClip.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace {
// A file that can't be opened yields an empty vector, not an error.
std::vector<char> bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace

// The committed clips are exactly what the synthesiser makes, so a changed recipe can't go unnoticed.
TEST(ClipSynthTest, CommittedClipsMatchAFreshSynthesisByteForByte) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("clipsynth-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string why;
    ASSERT_TRUE(ClipSynth::writeAll(folder.string(), &why)) << why;
    const std::filesystem::path committed = std::filesystem::path(SHORELINE_CONTENT_DIR) / "audio";
    for (const std::string& name : ClipSynth::names()) {
        const auto fresh = bytesOf(folder / (name + ".wav"));
        // Without this, two missing files would both read as empty and compare equal.
        ASSERT_FALSE(fresh.empty()) << name;
        EXPECT_EQ(fresh, bytesOf(committed / (name + ".wav")))
            << name << ": run clipsynth and commit the clips";

        auto clip = AudioClip::load((folder / (name + ".wav")).string(), name, &why);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->sampleRate(), 22050) << name;
        EXPECT_EQ(clip->channels(), 1) << name;
        EXPECT_GT(clip->duration(), 0.01) << name;
        EXPECT_LE(clip->duration(), 1.5) << name;
    }
    std::filesystem::remove_all(folder);
}

TEST(ClipSynthTest, EngineHumLoopsWithoutAJump) {
    const auto hum = ClipSynth::synthesise("enginehum");
    ASSERT_EQ(hum.size(), static_cast<std::size_t>(ClipSynth::sampleRate));
    // The step from the last sample back to the first is no bigger than the steps inside the clip.
    int largestStep = 0;
    // The samples are promoted to int before the subtraction, so a full-scale step can't overflow.
    for (std::size_t i = 1; i < hum.size(); ++i)
        largestStep = std::max(largestStep, std::abs(hum[i] - hum[i - 1]));
    EXPECT_LE(std::abs(hum.front() - hum.back()), largestStep);
    EXPECT_TRUE(ClipSynth::synthesise("nosuchclip").empty());
}
