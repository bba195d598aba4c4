// Transform: where a scene object sits.
//
// Local position, rotation and scale are relative to the parent object (the world for a root object); the
// world values are derived through the parent chain on request. World space has Y up, X right and Z forward.
// Euler angles are in degrees: pitch about X, heading about Y, roll about Z, with heading outermost, so a
// rotation is heading * pitch * roll and `setEulerAngles({0, 90, 0})` turns the forward axis onto +X.
// Angles read back lie in [0, 360).
//
// A TransformWatcher hears when a transform's place in the world may have changed: a change of its own local
// placement or an ancestor's, or a new parent for it or an ancestor. Only subtrees that hold a watcher are
// walked, so moving an object that nothing below it watches costs nothing beyond the change itself.
//
//     obj.transform.setPosition({0, 1, 5});
//     glm::vec3 ahead = obj.transform.position() + obj.transform.forward() * 2.0f;
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class SceneObject;
class Transform;

/** Told of moves of the transform it watches (see Transform::watch); the watcher stops watching itself. */
class TransformWatcher {
public:
    /**
     * The watched transform, an ancestor or the parent chain changed (`reparented`: the chain). It is called
     * in the middle of the change: note it and act later; never watch or unwatch from here.
     */
    virtual void transformMoved(bool reparented) = 0;

protected:
    TransformWatcher() = default;
    TransformWatcher(const TransformWatcher&) = delete;
    TransformWatcher& operator=(const TransformWatcher&) = delete;
    ~TransformWatcher();

private:
    friend class Transform;
    Transform* watched_ = nullptr;
    TransformWatcher* next_ = nullptr;
};

/** Converts Euler angles in degrees (pitch x, heading y, roll z; heading outermost) to a rotation. */
glm::quat quatFromEuler(const glm::vec3& degrees);
/** The Euler angles in degrees, each in [0, 360), of a rotation (inverse of quatFromEuler). */
glm::vec3 eulerFromQuat(const glm::quat& rotation);
/** A rotation that turns the forward axis (+Z) along `direction`, with `up` as the up hint. */
glm::quat lookRotation(const glm::vec3& direction, const glm::vec3& up = glm::vec3(0, 1, 0));

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }
    /** The parent's transform, or nullptr for a root object. */
    Transform* parent() const;

    // Local placement, relative to the parent.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalPosition(const glm::vec3& p);
    void setLocalRotation(const glm::quat& q);
    void setLocalScale(const glm::vec3& s);
    void setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

    // World placement.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    /** The product of the scales up the parent chain (exact without shear). */
    glm::vec3 lossyScale() const;
    void setPosition(const glm::vec3& p);
    void setRotation(const glm::quat& q);
    void setEulerAngles(const glm::vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    void setPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 inverseTransformDirection(const glm::vec3& world) const;

    /** Moves by `delta` in world space (or in the object's own axes when `local`). */
    void translate(const glm::vec3& delta, bool local = false);
    /** Turns by Euler angles in degrees about the object's own axes (or world axes when `!local`). */
    void rotate(const glm::vec3& degrees, bool local = true);
    /** Turns the forward axis towards `target` (a world point), with `up` as the up hint. */
    void lookAt(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0));

    /** Counts every change of local placement; the physics world uses it to notice moves made by code. */
    unsigned version() const { return version_; }

    /** Tells `w` of every move of this transform or its ancestors until unwatch (one transform at a time). */
    void watch(TransformWatcher& w);
    void unwatch(TransformWatcher& w);
    /** For SceneObject: the object was moved under another parent. */
    void parentChanged();

private:
    void changed();
    /** Tells the watchers of this subtree; returns whether it still holds any. */
    bool notifyMoved(bool reparented);

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    unsigned version_ = 0;
    TransformWatcher* watchers_ = nullptr;
    // Some transform of this subtree may have a watcher (never false while one has: cleared lazily).
    bool watchedBelow_ = false;
};
