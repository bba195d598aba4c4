/*
 * Folds raw bytes into one running 64-bit FNV-1a value. Every step works on the result so far, so
 * order counts as much as content.
 */
#include "platform/replay/TraceHash.h"

#include <fmt/format.h>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

void TraceHash::addBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value_ ^= bytes[i];
        value_ *= 1099511628211ull;
    }
}

void TraceHash::addFrame(Engine& engine) {
    const float scale = engine.clock.timeScale();
    addBytes(&scale, sizeof scale);
    // findAll appends, so last frame's bodies must go first; clearing keeps the capacity for
    // reuse.
    bodies_.clear();
    engine.findAll(bodies_);
    for (RigidBody* body : bodies_) {
        const Transform& t = body->object().transform;
        const glm::vec3 p = t.position();
        const glm::quat q = t.rotation();
        // Seven floats pack without padding, so no indeterminate bytes reach the hash.
        const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
        addBytes(values, sizeof values);
    }
}

std::string TraceHash::hex() const {
    return fmt::format("{:016x}", value_);
}
