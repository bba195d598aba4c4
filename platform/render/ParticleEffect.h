// ParticleEffect: an emitter of small sprites (dust, spray, fire, rain, fireworks), as data. While it is
// enabled on an active object it emits `rate` particles per second of scaled time, at most `maxParticles`
// alive at once; each lives `lifetime` seconds, leaves the emitter at `speed` units per second, is `size`
// units across and fades from `startColour` to `endColour` over its life. In world space a particle stays
// where it was born as the emitter moves on; in local space it moves with the emitter. Switching the
// effect off (disabling it, or deactivating its object) drops its particles.
//
//     {"type": "ParticleEffect", "fields": {"rate": 40, "lifetime": 0.8, "speed": 3, "size": 0.3,
//        "startColour": [1, 1, 1, 0.8], "endColour": [1, 1, 1, 0], "worldSpace": true}}
//
// Headless nothing is drawn: the effect only keeps its particles' birth times and places, so that tests
// and scripts can see it run (`particleCount()`). The windowed renderer draws each emitter's particles in
// one batch (RenderWorld), camera-facing and soft-edged, spreading their directions from each particle's
// `spread` number (directionOf).
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Behaviour.h"

class ParticleEffect : public Behaviour {
public:
    float rate = 10.0f;    // particles per second
    float lifetime = 1.0f; // seconds
    float speed = 1.0f;    // units per second
    float size = 0.2f;     // units across
    glm::vec4 startColour{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 endColour{1.0f, 1.0f, 1.0f, 0.0f};
    bool worldSpace = true;
    int maxParticles = 1000;

    struct Particle {
        /** Scaled time of its birth. */
        double born = 0.0;
        /** Where it was born: world space, or the emitter's own space when not `worldSpace`. */
        glm::vec3 origin{0.0f};
        /** A number that tells particles apart, from which a renderer spreads their directions. */
        std::uint32_t spread = 0;
    };

    void describe(Describer& d) override;
    void onFrame() override;
    void onEnable() override;
    void onDisable() override;

    /** Particles alive now. */
    std::size_t particleCount() const { return count_; }
    /** The `i`-th particle alive, the oldest first (i < particleCount()). */
    const Particle& particle(std::size_t i) const { return ring_[(head_ + i) % ring_.size()]; }
    /** Particles emitted since the effect came to life. */
    std::uint64_t emittedCount() const { return emitted_; }
    /** The colour of a particle `age` seconds old. */
    glm::vec4 colourAt(float age) const;
    /**
     * The unit direction, in the emitter's own axes, a particle of `spread` leaves in: within a cone of 30
     * degrees around the emitter's up axis (+Y), spread evenly around it.
     */
    static glm::vec3 directionOf(std::uint32_t spread);

private:
    void push(const Particle& p);

    // The live particles as a ring, oldest at head_; it grows to the most ever alive at once and then
    // emits and expires without allocating.
    std::vector<Particle> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    double owed_ = 0.0; // fraction of a particle carried to the next frame
    std::uint64_t emitted_ = 0;
};
