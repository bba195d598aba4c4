/*
 * Emits and expires particles once a frame, keeping only birth time, origin and spread; where a
 * particle is now is for the renderer to work out from its age. Particles enter the ring in birth
 * order and share one lifetime, so expiry only looks at the head.
 */
#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderWorld.h"

void ParticleEffect::describe(Describer& d) {
    d.field("rate", rate);
    d.field("lifetime", lifetime);
    d.field("speed", speed);
    d.field("size", size);
    d.field("startColour", startColour);
    d.field("endColour", endColour);
    d.field("worldSpace", worldSpace);
    d.field("maxParticles", maxParticles);
}

glm::vec4 ParticleEffect::colourAt(float age) const {
    // Without a positive lifetime the end colour is used, which also avoids dividing by zero.
    const float t = lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    return startColour + (endColour - startColour) * t;
}

void ParticleEffect::onFrame() {
    const double now = time().time();
    while (count_ > 0 && now - ring_[head_].born >= lifetime) {
        head_ = (head_ + 1) % ring_.size();
        --count_;
    }
    if (!(rate > 0.0f) || !(lifetime > 0.0f)) return;
    // At rate 10 a frame of 0.25 s owes 2.5 particles: two are born now and 0.5 is carried over.
    owed_ += static_cast<double>(rate) * time().deltaTime();
    const double whole = std::floor(owed_);
    owed_ -= whole;
    const std::size_t cap = static_cast<std::size_t>(std::max(0, maxParticles));
    const glm::vec3 origin = worldSpace ? transform().position() : glm::vec3(0.0f);
    for (double i = 0; i < whole; ++i) {
        // Births beyond the cap are dropped, not owed to later frames.
        if (count_ >= cap) break;
        // A scrambled counter (a multiplicative hash) spreads the directions without drawing random numbers.
        const std::uint32_t spread = static_cast<std::uint32_t>(emitted_ * 2654435761u);
        push(Particle{now, origin, spread});
        ++emitted_;
    }
}

void ParticleEffect::push(const Particle& p) {
    if (count_ == ring_.size()) {
        // Full: straighten the ring into a larger one.
        std::vector<Particle> grown;
        grown.reserve(std::max<std::size_t>(16, ring_.size() * 2));
        for (std::size_t i = 0; i < count_; ++i)
            grown.push_back(particle(i));
        // The ring's length is the vector's size, so the spare capacity is made into real slots.
        grown.resize(grown.capacity());
        ring_.swap(grown);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = p;
    ++count_;
}

glm::vec3 ParticleEffect::directionOf(std::uint32_t spread) {
    // The low 16 bits give the turn and the high 16 the lean: 0x80004000 is a quarter turn,
    // leaning 15 degrees.
    const float turn = static_cast<float>(spread & 0xFFFFu) / 65536.0f * 6.28318531f;
    const float lean = static_cast<float>(spread >> 16) / 65536.0f * 0.5235988f; // up to 30 degrees
    const float s = std::sin(lean);
    return {s * std::cos(turn), std::cos(lean), s * std::sin(turn)};
}

void ParticleEffect::onEnable() {
    engine().service<RenderWorld>().add(*this);
}

void ParticleEffect::onDisable() {
    if (RenderWorld* world = engine().findService<RenderWorld>()) world->remove(*this);
    // The ring keeps its storage and `emitted_` its count; only the living particles and the owed
    // fraction go.
    head_ = 0;
    count_ = 0;
    owed_ = 0.0;
}
