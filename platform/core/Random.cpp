/*
 * Draws integers and floats from one seeded 32-bit generator and computes Perlin noise that needs
 * no generator state. Both range overloads and value() take from the same engine, so the results
 * after a seed depend on the order of calls. The noise instead hashes lattice corners through a
 * fixed table, built on first use and then shared.
 */
#include "platform/core/Random.h"

#include <chrono>
#include <cmath>

Random::Random() {
    setSeed(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void Random::setSeed(std::uint32_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

int Random::range(int min, int maxExclusive) {
    // An empty range returns before any draw, so the engine's sequence doesn't advance.
    if (maxExclusive <= min) return min;
    // The subtraction needs 64 bits: INT_MIN to INT_MAX spans 4294967295, which overflows an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % span);
    std::uint64_t r;
    // With span 10, 2^32 % 10 is 6, so limit is 4294967290 and the six highest draws are rejected;
    // keeping them would favour the offsets 0 to 5.
    do {
        r = engine_();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    return static_cast<float>(static_cast<double>(engine_()) / 4294967295.0);
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

namespace {
// A fixed permutation of 0..255, made once from a small linear congruential sequence.
struct Permutation {
    unsigned char p[512];
    Permutation() {
        unsigned char base[256];
        for (int i = 0; i < 256; ++i)
            base[i] = static_cast<unsigned char>(i);
        std::uint32_t s = 2166136261u;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            const int j = static_cast<int>((s >> 8) % static_cast<std::uint32_t>(i + 1));
            const unsigned char t = base[i];
            base[i] = base[j];
            base[j] = t;
        }
        // The second copy lets perlin() index without wrapping: its largest index is 255 + 255 + 1
        // = 511.
        for (int i = 0; i < 512; ++i)
            p[i] = base[i & 255];
    }
};
const Permutation& permutation() {
    static const Permutation table; // constant data, built once
    return table;
}

float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
float grad(int hash, float x, float y) {
    // Eight gradient directions in the plane.
    switch (hash & 7) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x;
    case 5:
        return -x;
    case 6:
        return y;
    default:
        return -y;
    }
}
} // namespace

float Random::perlin(float x, float y) {
    const unsigned char* p = permutation().p;
    const float fx = std::floor(x), fy = std::floor(y);
    // Masking after the floor also wraps negative cells: x = -0.25 gives cell 255 with xf = 0.75.
    // The pattern repeats every 256 units.
    const int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    const int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    const float xf = x - fx, yf = y - fy;
    const float u = fade(xf), v = fade(yf);
    const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float x1 = lerpf(grad(aa, xf, yf), grad(ba, xf - 1.0f, yf), u);
    const float x2 = lerpf(grad(ab, xf, yf - 1.0f), grad(bb, xf - 1.0f, yf - 1.0f), u);
    // The 2D gradient noise lies in [-1, 1]; map to [0, 1].
    const float n = (lerpf(x1, x2, v) + 1.0f) * 0.5f;
    return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
}
