/*
 * Turns WAV bytes into a clip of interleaved 16-bit samples, and reads and writes clip fields as
 * names. A file opened by load() and bytes handed over by the Audio service both end in
 * fromBytes(), which walks the chunks first and converts samples only once a format and a data
 * chunk have been found. A failure comes back as a null pointer with its reason in `error`; the
 * field reader turns a null clip into a FieldError.
 */
#include "platform/audio/AudioClip.h"

#include <cstdio>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

#include <memory>
#include <nlohmann/json.hpp>

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)) {}

double AudioClip::duration() const {
    // The constructor checks nothing, so a rate of 0 is caught here. 22050 frames at 44100 per
    // second give 0.5.
    return sampleRate_ > 0 ? static_cast<double>(frameCount()) / sampleRate_ : 0.0;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path, const std::string& name,
                                           std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot be read";
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(bytes, path, name, error);
}

namespace {
std::uint32_t le32(const unsigned char* p) {
    // Only the top byte is widened first: 0x80 << 24 does not fit a signed int, while the lower
    // three stay within 24 bits.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
/** One sample of `bits` (8, 16, 24 or 32 bit integer PCM, or 32-bit float) as a 16-bit sample. */
std::int16_t sampleAt(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        float f = 0.0f;
        // Copied rather than cast, because the sample may lie at an unaligned address.
        std::memcpy(&f, p, 4);
        if (!(f == f)) f = 0.0f; // NaN
        return static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
    }
    switch (bits) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        return static_cast<std::int16_t>((p[0] - 128) * 256);
    case 16:
        return static_cast<std::int16_t>(le16(p));
    case 24:
        // Keeps the upper two of three bytes, without rounding: FF 34 12 becomes 0x1234. The
        // 32-bit case below does the same with four.
        return static_cast<std::int16_t>(p[1] | (p[2] << 8));
    default:
        return static_cast<std::int16_t>(p[2] | (p[3] << 8));
    }
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::fromBytes(const std::string& bytes, const std::string& where,
                                                const std::string& name, std::string* error) {
    const auto fail = [&](const char* why) -> std::shared_ptr<AudioClip> {
        if (error) *error = where + ": " + why;
        return nullptr;
    };
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail("not a WAV file (RIFF/WAVE)");
    int channels = 0, rate = 0, bits = 0;
    bool isFloat = false, haveFormat = false;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;
    // Chunks follow the header, each with a 4-byte id, a 4-byte size and a pad byte when the size is odd.
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t length = le32(data + at + 4);
        const std::size_t body = at + 8;
        // A chunk that claims more than the file holds is cut to what is left: a data chunk of
        // 1000 bytes with 600 remaining yields 600.
        const std::size_t available = std::min<std::size_t>(length, size - body);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && available >= 16) {
            const std::uint16_t format = le16(data + body);
            channels = le16(data + body + 2);
            rate = static_cast<int>(le32(data + body + 4));
            bits = le16(data + body + 14);
            // 0xFFFE (extensible) names its real format in the first two bytes of its sub-format.
            const std::uint16_t real = format == 0xFFFE && available >= 26 ? le16(data + body + 24) : format;
            if (real != 1 && real != 3) return fail("only PCM and float WAV files are read");
            isFloat = real == 3;
            if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return fail("unsupported sample size");
            haveFormat = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = available;
        }
        // Stops before a huge length is added to `body`, where a 32-bit size_t could wrap round
        // and send the walk backwards.
        if (length > size) break;
        at = body + length + (length & 1u);
    }
    // Checked after the walk, so the two chunks may come in either order. An empty data chunk
    // passes and gives a clip without samples.
    if (!haveFormat || !samples) return fail("no format or no data chunk");
    // A rate too large for an int turns negative in the cast above, so `rate < 1` refuses it along
    // with 0.
    if (channels < 1 || channels > 8 || rate < 1) return fail("not a usable sound");
    const std::size_t step = static_cast<std::size_t>(bits / 8);
    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are kept.
    // `step` cannot be 0, as the format check admits only 8 bits and up.
    const std::size_t count =
        sampleBytes / step / static_cast<std::size_t>(channels) * static_cast<std::size_t>(channels);
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = sampleAt(samples + i * step, bits, isFloat);
    return std::make_shared<AudioClip>(name, rate, channels, std::move(out));
}

void FieldTraits<AudioClipHandle>::read(AudioClipHandle& v, const Json& j, FieldReader& r) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) throw FieldError("expected the name of an audio clip, got " + j.dump());
    const std::string name = j.get<std::string>();
    Audio& audio = r.engine().service<Audio>();
    // The field is overwritten before the check, so when the error is thrown it already holds null
    // and not its earlier clip.
    v = audio.clip(name);
    if (v) return;
    const std::string problem = audio.clipProblem(name);
    throw FieldError("no audio clip named \"" + name + "\"" + (problem.empty() ? "" : " (" + problem + ")"));
}

void FieldTraits<AudioClipHandle>::write(const AudioClipHandle& v, Json& out) {
    if (v)
        out = v->name();
    else
        out = nullptr;
}
