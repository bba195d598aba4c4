/*
 * Stores each object's placement relative to its parent and derives world values by walking up the
 * parent chain on every request. World setters convert the wanted value into the parent's space
 * and end in the local setters, which count the change and tell watchers. That notification
 * descends only into branches whose watchedBelow_ flag is set: watch sets the flag up the chain,
 * and the walk clears it where no watcher is left.
 */
#include "platform/core/Transform.h"

#include "platform/core/SceneObject.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace {
float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must become 0 to
    // keep the result below 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
} // namespace

glm::quat quatFromEuler(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 eulerFromQuat(const glm::quat& rotation) {
    // R = Ry * Rx * Rz; glm matrices are column-major, m[col][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // In this product m[2][1] is -sin(pitch). asin yields only -90 to 90, so a pitch of 100 reads
    // back as pitch 80 with heading and roll both 180, which is the same rotation.
    const float r12 = m[2][1];
    const float sx = glm::clamp(-r12, -1.0f, 1.0f);
    float x = std::asin(sx), y = 0.0f, z = 0.0f;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: heading and roll turn about the same axis; put it all in heading.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& up) {
    const float len = glm::length(direction);
    // A direction of no length has no heading, so the result is the identity instead of a division
    // by zero.
    if (len < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = direction / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Up hint parallel to the direction: pick any perpendicular axis.
        r = glm::cross(glm::vec3(1, 0, 0), f);
        // Reached when the direction lies along X as well; the cross product with Z cannot vanish
        // then.
        if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
    }
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform : nullptr;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    changed();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    changed();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    changed();
}

void Transform::changed() {
    ++version_;
    // The flag spares unwatched subtrees the walk; version_ goes up either way, even when the new
    // value equals the old.
    if (watchedBelow_) notifyMoved(false);
}

bool Transform::notifyMoved(bool reparented) {
    bool any = false;
    for (TransformWatcher* w = watchers_; w; w = w->next_) {
        // next_ is read after this call, so a callback that unwatched w would cut the loop short.
        w->transformMoved(reparented);
        any = true;
    }
    for (SceneObject* c : owner_.children())
        if (c->transform.watchedBelow_) any = c->transform.notifyMoved(reparented) || any;
    watchedBelow_ = any;
    return any;
}

TransformWatcher::~TransformWatcher() {
    if (watched_) watched_->unwatch(*this);
}

void Transform::watch(TransformWatcher& w) {
    // Linking the same watcher twice would make the list point back into itself.
    if (w.watched_ == this) return;
    if (w.watched_) w.watched_->unwatch(w);
    w.watched_ = this;
    w.next_ = watchers_;
    watchers_ = &w;
    // A flagged transform has flagged ancestors, so the climb can stop at the first one already
    // set.
    for (Transform* t = this; t && !t->watchedBelow_; t = t->parent())
        t->watchedBelow_ = true;
}

void Transform::unwatch(TransformWatcher& w) {
    if (w.watched_ != this) return;
    for (TransformWatcher** p = &watchers_; *p; p = &(*p)->next_)
        if (*p == &w) {
            *p = w.next_;
            break;
        }
    w.watched_ = nullptr;
    w.next_ = nullptr;
    // watchedBelow_ stays set up the chain; the next walk through it clears what no longer holds a watcher.
}

void Transform::parentChanged() {
    if (!watchedBelow_) return;
    // The new ancestors must be flagged too, or a later move of one of them would not reach the
    // watchers down here.
    for (Transform* t = parent(); t && !t->watchedBelow_; t = t->parent())
        t->watchedBelow_ = true;
    notifyMoved(true);
}

glm::mat4 Transform::localMatrix() const {
    // translate * rotate * scale, written out: the rotation's columns scaled, the position last (the same
    // values as the three matrix products, without them; this runs for every placed object each frame).
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    return glm::mat4(glm::vec4(r[0] * localScale_.x, 0.0f), glm::vec4(r[1] * localScale_.y, 0.0f),
                     glm::vec4(r[2] * localScale_.z, 0.0f), glm::vec4(localPosition_, 1.0f));
}

glm::mat4 Transform::localToWorld() const {
    const Transform* p = parent();
    // The parent's matrix stands on the left, so a point goes through the local placement first.
    return p ? p->localToWorld() * localMatrix() : localMatrix();
}

glm::mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

glm::vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parent();
    // With an unrotated parent at (10, 0, 0) and scale 2, world (14, 0, 0) is stored as local (2,
    // 0, 0).
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parent();
    // Solves parent * local = world for local.
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

void Transform::setPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    setPosition(p);
    setRotation(q);
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorld() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocal() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::inverseTransformDirection(const glm::vec3& world) const {
    // Undoes rotation only, so position and scale have no effect and the length is kept.
    return glm::inverse(rotation()) * world;
}

void Transform::translate(const glm::vec3& delta, bool local) {
    // A local delta is turned but not scaled, so its length counts in world units.
    setPosition(position() + (local ? rotation() * delta : delta));
}

void Transform::rotate(const glm::vec3& degrees, bool local) {
    const glm::quat q = quatFromEuler(degrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (local)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::lookAt(const glm::vec3& target, const glm::vec3& up) {
    setRotation(lookRotation(target - position(), up));
}
