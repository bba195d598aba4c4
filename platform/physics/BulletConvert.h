// Conversions between the engine's glm values and Bullet's, for the physics and vehicle modules only
// (nothing outside platform/physics and platform/vehicle includes Bullet).
//
//     btVector3 v = toBt(obj.transform.position());
//     glm::quat q = toGlm(body.getWorldTransform().getRotation());
#pragma once

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

inline btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(toBt(q), toBt(p));
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
