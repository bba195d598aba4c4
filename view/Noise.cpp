/*
 * Draws a starting point once, then moves it before each sample, so a zero frame time repeats the
 * same value.
 */
#include "view/Noise.h"

#include "platform/core/Random.h"

Noise::Noise(Random& random, float speed) : speed(speed) {
    seed.x = random.value();
    seed.y = random.value();
}

float Noise::next(float frameTime) {
    const float advance = speed * frameTime;
    seed += glm::vec2(advance, advance);
    return 2.0f * Random::perlin(seed.x, seed.y) - 1.0f;
}
