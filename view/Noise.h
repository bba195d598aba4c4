// Noise: a source of smooth random values in -1 ... 1, one per frame. It walks diagonally through a
// two-dimensional Perlin noise field from a random starting point, `speed` noise units per second along
// each axis, so consecutive values are close and two sources started together differ.
//
//     Noise wobble(engine.random, 0.5f);            // draws its starting point now
//     float v = wobble.next(time().deltaTime());   // the next value
#pragma once

#include <glm/vec2.hpp>

class Random;

class Noise {
public:
    /** Starts at (u1, u2), two uniform values in [0, 1] drawn from `random` in that order. */
    Noise(Random& random, float speed);

    glm::vec2 seed{0.0f};
    float speed = 0.0f;

    /** Advances the seed by one frame of `frameTime` seconds and returns 2 × perlin(seed) − 1. */
    float next(float frameTime);
};
