// The easing and turning that the cameras and the craft share: lerp and slerp with their factor clamped to
// 0 ... 1, and turning towards a point without ever making a rotation out of nothing (a direction that is
// almost zero, or that points straight up or down, has no heading to turn to, so the turn is skipped).
#pragma once

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Transform.h"

/** The look rotation along `direction` (world up as up hint); false when the direction is zero or vertical.
 */
inline bool lookRotationAlong(const glm::vec3& direction, glm::quat& out) {
    const float length = glm::length(direction);
    if (!(length > 1e-6f)) return false;
    const float across = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (!(across > 1e-5f * length)) return false;
    out = lookRotation(direction, glm::vec3(0.0f, 1.0f, 0.0f));
    return true;
}

/** Turns `t` so that its forward axis points at `target`, unless the direction is zero or vertical. */
inline bool turnTowards(Transform& t, const glm::vec3& target) {
    glm::quat look;
    if (!lookRotationAlong(target - t.position(), look)) return false;
    t.setRotation(look);
    return true;
}

/** lerp(a, b, t) with t clamped to 0 ... 1. */
inline float clampedLerp(float a, float b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
inline glm::vec3 clampedLerp(const glm::vec3& a, const glm::vec3& b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
/** slerp(a, b, t) with t clamped to 0 ... 1, along the shorter way. */
inline glm::quat clampedSlerp(const glm::quat& a, const glm::quat& b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return glm::normalize(glm::slerp(a, b, t));
}
