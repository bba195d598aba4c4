/*
 * Builds small WAV files in memory and checks how AudioClip::fromBytes() reads or refuses them.
 * The helpers append little-endian fields to a string, wav() wraps sample bytes in the chunks, and
 * the case tables give the expected samples or reason.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
void put16(std::string& s, std::uint16_t v) {
    // Low byte first, as WAV requires: 22050 is 0x5622 and becomes 22 56.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(s, static_cast<std::uint16_t>(v >> 16));
}
/** A WAV file of `format` (1 PCM, 3 float) with the sample bytes given, and an odd-sized chunk before data.
 */
std::string wav(std::uint16_t format, int channels, int bits, const std::string& sampleBytes) {
    std::string s = "RIFF";
    // The RIFF size is left at 0, so the good cases also show that the reader doesn't depend on
    // it.
    put32(s, 0);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, format);
    put16(s, static_cast<std::uint16_t>(channels));
    put32(s, 22050);
    put32(s, static_cast<std::uint32_t>(22050 * channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(channels * bits / 8));
    put16(s, static_cast<std::uint16_t>(bits));
    s += "LIST";
    put32(s, 3);
    s += "abc";
    // Not counted in the chunk size of 3; a reader that forgets it would look for the next chunk
    // one byte too early.
    s.push_back('\0'); // pad byte of the odd chunk
    s += "data";
    put32(s, static_cast<std::uint32_t>(sampleBytes.size()));
    return s + sampleBytes;
}
std::string floats(std::initializer_list<float> values) {
    std::string s;
    for (float f : values) {
        char b[4];
        // Copies the float in the machine's own byte order, which matches WAV on a little-endian
        // host.
        std::memcpy(b, &f, 4);
        s.append(b, 4);
    }
    return s;
}
} // namespace

TEST(WavReadTest, SampleFormatsBecomeSixteenBitSamples) {
    struct Case {
        const char* what;
        std::string file;
        int channels;
        std::vector<std::int16_t> samples;
    };
    // Explicit lengths keep zero bytes in the strings. 8-bit samples are unsigned around 128, so
    // 0x80 gives 0 and 0xFF gives 127 * 256. The 24-bit bytes 00 34 12 form 0x123400, and dropping
    // the low byte leaves 0x1234. The float 0.5 fits 0.5 x 32767 = 16383.5 rounded up, and -2 is
    // clamped to -1 first. In the torn case a frame is 4 bytes, so the fifth byte is dropped.
    const Case cases[] = {
        {"8-bit", wav(1, 1, 8, std::string("\x80\xFF\x00", 3)), 1, {0, 127 * 256, -128 * 256}},
        {"16-bit stereo",
         wav(1, 2, 16, std::string("\x01\x00\xFF\xFF\x00\x80\xFF\x7F", 8)),
         2,
         {1, -1, -32768, 32767}},
        {"24-bit", wav(1, 1, 24, std::string("\x00\x34\x12", 3)), 1, {0x1234}},
        {"float, clamped", wav(3, 1, 32, floats({0.5f, -2.0f})), 1, {16384, -32767}},
        {"a torn last frame is dropped", wav(1, 2, 16, std::string("\x01\x00\x02\x00\x03", 5)), 2, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto clip = AudioClip::fromBytes(c.file, "t.wav", "t", &why);
        ASSERT_TRUE(clip) << why;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), 22050);
        EXPECT_EQ(clip->samples(), c.samples);
    }
}

TEST(WavReadTest, FilesThatAreNotUsableWavAreRefusedWithAReason) {
    struct Case {
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {"", "not a WAV file"},
        {std::string("RIFF\x10\0\0\0WAVEjunk", 16), "no format or no data chunk"},
        {wav(2, 1, 16, "\x01\x02"), "only PCM and float"},
        {wav(1, 1, 12, "\x01\x02"), "unsupported sample size"},
        {wav(1, 0, 16, "\x01\x02"), "not a usable sound"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(AudioClip::fromBytes(c.file, "content/audio/x.wav", "x", &why));
        // The reason must start from the path passed in, so a message tells which file was
        // refused.
        EXPECT_NE(why.find("content/audio/x.wav: "), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}
