#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/runtime/Engine.h"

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
    const float t = lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    return startColour + (endColour - startColour) * t;
}

void ParticleEffect::onFrame() {
    const double now = time().time();
    // The oldest particles are at the front.
    while (!particles_.empty() && now - particles_.front().born >= lifetime)
        particles_.pop_front();
    if (!(rate > 0.0f) || !(lifetime > 0.0f)) return;
    owed_ += static_cast<double>(rate) * time().deltaTime();
    const double whole = std::floor(owed_);
    owed_ -= whole;
    const std::size_t cap = static_cast<std::size_t>(std::max(0, maxParticles));
    const glm::vec3 origin = worldSpace ? transform().position() : glm::vec3(0.0f);
    for (double i = 0; i < whole; ++i) {
        if (particles_.size() >= cap) break;
        // A scrambled counter (a multiplicative hash) spreads the directions without drawing random numbers.
        const std::uint32_t spread = static_cast<std::uint32_t>(emitted_ * 2654435761u);
        particles_.push_back(Particle{now, origin, spread});
        ++emitted_;
    }
}

void ParticleEffect::onDisable() {
    particles_.clear();
    owed_ = 0.0;
}
