// Random numbers and two-dimensional Perlin noise.
//
// One generator per engine, seeded from the clock unless a seed is given (tests and runs pass one), with
// its own mapping from bits to ranges so that a seed gives the same numbers on every platform.
//   range(int min, int max)       uniform integer in [min, max) (min when max <= min)
//   range(float min, float max)   uniform float in [min, max]
//   value()                       uniform float in [0, 1]
//   perlin(x, y)                  smooth gradient noise in [0, 1], 0.5 at integer lattice points; it does
//                                 not depend on the seed.
#pragma once

#include <cstdint>
#include <random>

class Random {
public:
    Random();
    explicit Random(std::uint32_t seed) { setSeed(seed); }

    void setSeed(std::uint32_t seed);
    std::uint32_t seed() const { return seed_; }

    int range(int min, int maxExclusive);
    float range(float min, float max);
    float value();

    static float perlin(float x, float y);

private:
    std::mt19937 engine_;
    std::uint32_t seed_ = 0;
};
