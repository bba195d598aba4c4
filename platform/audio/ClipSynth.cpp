/*
 * Computes the nine built-in sounds from arithmetic alone and writes them as mono 16-bit WAV
 * files. Each recipe sizes a Mix in seconds, adds its layers into a buffer of doubles and
 * quantises once at the end, so a sum may pass full scale on the way and is clamped only there.
 * Most recipes fade both ends first; the engine hum does not, because a fade would be heard at
 * each turn of its loop. The noise runs from fixed seeds, so repeated runs give the same sound.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = ClipSynth::sampleRate;

std::size_t samplesFor(double seconds) {
    // Rounds to nearest, since a product can land just under a whole number: 0.29 * 100 is
    // 28.999... in doubles and would lose a sample if cut. `seconds` must not be negative, as the
    // result is unsigned.
    return static_cast<std::size_t>(std::lround(seconds * kRate));
}

// A buffer of float samples that the recipes below add into.
struct Mix {
    std::vector<double> v;
    explicit Mix(double seconds) : v(samplesFor(seconds), 0.0) {}

    // A tone of partials (multiples of `freq` with their amplitudes), starting at `start`, lasting `length`,
    // with a short attack and an exponential decay of `decay` per second (0: none).
    void tone(double start, double length, double freq, const std::vector<double>& partials, double amp,
              double decay, double attack = 0.004) {
        const std::size_t first = samplesFor(start);
        const std::size_t n = samplesFor(length);
        // The second test cuts a layer at the end of the buffer. The chime's 0.09 + 0.71 is meant
        // to fill 0.8 seconds exactly, and rounding each part separately could otherwise write one
        // sample past it.
        for (std::size_t i = 0; i < n && first + i < v.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            double s = 0.0;
            // Entry p sounds at (p + 1) times `freq`, so a 0.0 holds the place of a harmonic left
            // out: {1.0, 0.0, 0.33} at 523.25 Hz gives 523.25 and 1569.75 Hz.
            for (std::size_t p = 0; p < partials.size(); ++p)
                s += partials[p] * std::sin(2.0 * kPi * freq * static_cast<double>(p + 1) * t);
            double env = std::exp(-decay * t);
            // An attack of 0 never enters this branch, so there is no division by zero.
            if (t < attack) env *= t / attack;
            v[first + i] += amp * env * s;
        }
    }

    // A sine whose frequency glides linearly from f0 to f1 over `length`.
    void chirp(double start, double length, double f0, double f1, double amp, double decay) {
        const std::size_t first = samplesFor(start);
        const std::size_t n = samplesFor(length);
        for (std::size_t i = 0; i < n && first + i < v.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The phase is the integral of the gliding frequency, which is where the 2 in the
            // divisor comes from. Multiplying the current frequency by t instead would make a
            // glide from 200 to 640 Hz end at 1080 Hz.
            const double phase = 2.0 * kPi * (f0 * t + (f1 - f0) * t * t / (2.0 * length));
            double env = std::exp(-decay * t);
            if (t < 0.004) env *= t / 0.004;
            v[first + i] += amp * env * std::sin(phase);
        }
    }

    // Seeded white noise through a one-pole low-pass (`smooth` 0..1: more is darker), decaying.
    void noise(double start, double length, double amp, double decay, double smooth, std::uint32_t seed) {
        const std::size_t first = samplesFor(start);
        const std::size_t n = samplesFor(length);
        // The seed must not be 0: the shifts and xors below would then yield 0 for ever, a
        // constant instead of noise.
        std::uint32_t x = seed;
        double low = 0.0;
        for (std::size_t i = 0; i < n && first + i < v.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Maps the 32-bit range onto -1 to 1: the largest value, 4294967295, divides to 2 and
            // becomes 1.
            const double white = static_cast<double>(x) / 2147483647.5 - 1.0;
            // With `smooth` at 0.75 the output moves a quarter of the way to each new value; at 0
            // it follows the noise exactly, and at 1 it would stay silent.
            low += (1.0 - smooth) * (white - low);
            const double t = static_cast<double>(i) / kRate;
            double env = std::exp(-decay * t);
            if (t < 0.01) env *= t / 0.01;
            v[first + i] += amp * env * low;
        }
    }

    // Short fades at both ends, so that a clip starts and stops without a click.
    void fadeEnds(double seconds = 0.005) {
        // Capped at half the buffer so that the two fades cannot overlap in a very short clip.
        const std::size_t n = std::min(samplesFor(seconds), v.size() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            // The gain starts at 0, so the first and the last sample both become exactly 0.
            const double g = static_cast<double>(i) / static_cast<double>(n);
            v[i] *= g;
            v[v.size() - 1 - i] *= g;
        }
    }

    std::vector<std::int16_t> quantise() const {
        std::vector<std::int16_t> out(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Scaling by 32767 keeps both ends within 16 bits: 1.0 gives 32767 and -1.0 gives
            // -32767.
            const double s = std::clamp(v[i], -1.0, 1.0) * 32767.0;
            out[i] = static_cast<std::int16_t>(std::lround(s));
        }
        return out;
    }
};

std::vector<std::int16_t> engineHum() {
    // One second of whole-cycle partials and a 6 Hz throb: the last sample runs straight into the first.
    Mix m(1.0);
    // Pairs of frequency in Hz and amplitude. Keep the frequencies whole: 55.5 would end the
    // second half a cycle off and click at the loop. The amplitudes add up to 0.76 and the throb
    // below peaks at 1, so the hum cannot clip.
    const double partials[][2] = {{55, 0.30}, {110, 0.22}, {165, 0.12}, {220, 0.08}, {330, 0.04}};
    for (std::size_t i = 0; i < m.v.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double s = 0.0;
        for (const auto& p : partials)
            s += p[1] * std::sin(2.0 * kPi * p[0] * t);
        const double throb = 0.85 + 0.15 * std::sin(2.0 * kPi * 6.0 * t);
        m.v[i] = s * throb;
    }
    return m.quantise();
}

std::vector<std::int16_t> checkpointChime() {
    Mix m(0.8);
    const std::vector<double> bell{1.0, 0.35, 0.15, 0.05};
    m.tone(0.0, 0.8, 880.0, bell, 0.35, 5.0);
    m.tone(0.09, 0.71, 1318.51, bell, 0.30, 5.5);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> celebration() {
    Mix m(1.3);
    const std::vector<double> brass{1.0, 0.0, 0.33, 0.0, 0.2};
    const double notes[] = {523.25, 659.25, 783.99};
    // Notes start at 0, 0.14 and 0.28 and last 0.16, so each overlaps the next by 0.02. The third
    // ends at 0.44, just after the closing pair enters at 0.42.
    for (int i = 0; i < 3; ++i)
        m.tone(0.14 * i, 0.16, notes[i], brass, 0.25, 3.0);
    m.tone(0.42, 0.88, 1046.50, brass, 0.28, 2.5);
    m.tone(0.42, 0.88, 783.99, brass, 0.12, 2.5);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> buy() {
    Mix m(0.45);
    const std::vector<double> coin{1.0, 0.25, 0.1};
    m.tone(0.0, 0.09, 987.77, coin, 0.35, 8.0);
    m.tone(0.08, 0.37, 1318.51, coin, 0.35, 7.0);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> refusal() {
    Mix m(0.42);
    const std::vector<double> buzz{1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.15};
    m.tone(0.0, 0.19, 233.08, buzz, 0.30, 2.0);
    m.tone(0.21, 0.21, 185.00, buzz, 0.30, 3.0);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> click() {
    Mix m(0.05);
    // With a decay of 120 the tone is down to about 62% after 4 ms, so the default attack would
    // blunt it; this one takes 0.5 ms, and the fade below is shortened to 2 ms as well.
    m.tone(0.0, 0.05, 2000.0, {1.0, 0.3}, 0.35, 120.0, 0.0005);
    m.noise(0.0, 0.02, 0.15, 200.0, 0.3, 0x9e3779b9u);
    m.fadeEnds(0.002);
    return m.quantise();
}

std::vector<std::int16_t> splash() {
    Mix m(0.7);
    m.noise(0.0, 0.7, 0.9, 6.0, 0.75, 0x2545f491u);
    // A brighter layer joins the dark one after 30 ms and ends at 0.53 seconds. Its own seed keeps
    // it from repeating the same noise.
    m.noise(0.03, 0.5, 0.4, 9.0, 0.4, 0x6c8e9cf5u);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> jump() {
    Mix m(0.35);
    m.chirp(0.0, 0.35, 200.0, 640.0, 0.4, 3.0);
    m.noise(0.0, 0.25, 0.2, 10.0, 0.6, 0x1b873593u);
    m.fadeEnds();
    return m.quantise();
}

std::vector<std::int16_t> landing() {
    Mix m(0.4);
    m.chirp(0.0, 0.4, 120.0, 45.0, 0.6, 7.0);
    m.noise(0.0, 0.3, 0.45, 12.0, 0.85, 0xcc9e2d51u);
    m.fadeEnds();
    return m.quantise();
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Low half first, as WAV files are little-endian: 0x11223344 is stored as 44 33 22 11.
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}
} // namespace

const std::vector<std::string>& ClipSynth::names() {
    // Keep these in step with the comparisons in synthesise(): a name found only here would be
    // written as a WAV file with no samples.
    static const std::vector<std::string> all{
        "enginehum", "checkpointclip", "celebration", "buy", "refusal", "click", "splash", "jump", "landing"};
    return all;
}

std::vector<std::int16_t> ClipSynth::synthesise(std::string_view name) {
    if (name == "enginehum") return engineHum();
    if (name == "checkpointclip") return checkpointChime();
    if (name == "celebration") return celebration();
    if (name == "buy") return buy();
    if (name == "refusal") return refusal();
    if (name == "click") return click();
    if (name == "splash") return splash();
    if (name == "jump") return jump();
    if (name == "landing") return landing();
    return {};
}

std::vector<std::uint8_t> ClipSynth::encodeWav(const std::vector<std::int16_t>& samples, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes. 100 samples
    // make 200 data bytes, a size of 236 and a file of 244.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);                                   // size of the format chunk
    put16(out, 1);                                    // PCM
    put16(out, 1);                                    // mono
    put32(out, static_cast<std::uint32_t>(rate));     // frames per second
    put32(out, static_cast<std::uint32_t>(rate) * 2); // bytes per second
    put16(out, 2);                                    // bytes per frame
    put16(out, 16);                                   // bits per sample
    putTag(out, "data");
    put32(out, dataBytes);
    // Going through uint16_t keeps the bit pattern of negative samples: -2 becomes 0xFFFE, stored
    // as FE FF.
    for (std::int16_t s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    return out;
}

bool ClipSynth::writeAll(const std::string& folder, std::string* error) {
    for (const std::string& name : names()) {
        const std::vector<std::uint8_t> bytes = encodeWav(synthesise(name), sampleRate);
        const std::string path = folder + "/" + name + ".wav";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // One test covers both a failed open and a failed write, since either leaves the stream in
        // a failed state. The folder must exist, as ofstream does not create it, and files written
        // before the failure stay in place.
        if (!out) {
            if (error) *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
