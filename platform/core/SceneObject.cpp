/*
 * Maintains the object hierarchy, the active state derived from it and the attached behaviours.
 * Changes to the active flag or the parent first update the whole subtree and then report the
 * objects whose state flipped to the world in one call. Those reports, and the waking of added
 * behaviours, happen only in a live, attached scene, so templates and scenes still being built
 * stay silent.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

#include <algorithm>

SceneObject::SceneObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene) {}

SceneObject::~SceneObject() = default;

World& SceneObject::world() const {
    return scene_->world();
}

void SceneObject::refreshActiveInHierarchy(std::vector<SceneObject*>& changed) {
    // The parent's state must already be current, hence the recursion from the top down; it also
    // puts parents before children in `changed`.
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (SceneObject* c : children_)
        c->refreshActiveInHierarchy(changed);
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    std::vector<SceneObject*> changed;
    refreshActiveInHierarchy(changed);
    // Under an inactive parent the own flag changes but no hierarchy state does, so nothing is
    // reported.
    if (!changed.empty() && scene_->isLive() && scene_->isAttached()) world().activationChanged(changed);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPlacement) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused as well.
    for (const SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    glm::vec3 pos{}, scale{};
    glm::quat rot{};
    // Captured while the object still hangs from its old parent, since the links change below.
    if (keepWorldPlacement) {
        pos = transform.position();
        rot = transform.rotation();
        scale = transform.lossyScale();
    }
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), this));
    } else {
        scene_->removeRoot(*this);
    }
    // Must follow the unlinking above: removeRoot() has to act on the old scene, and this call
    // changes scene_.
    if (newParent && newParent->scene_ != scene_) scene_->moveSubtreeTo(*this, *newParent->scene_);
    parent_ = newParent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene_->addRoot(*this);
    transform.parentChanged();
    if (keepWorldPlacement) {
        transform.setPosition(pos);
        transform.setRotation(rot);
        glm::vec3 ps = parent_ ? parent_->transform.lossyScale() : glm::vec3(1.0f);
        // Turns the world scale into a local one per axis: 6 under a parent scale of 2 becomes 3.
        // An axis where the parent's scale is 0 can't be divided and keeps the world value.
        for (int i = 0; i < 3; ++i)
            scale[i] = ps[i] != 0.0f ? scale[i] / ps[i] : scale[i];
        transform.setLocalScale(scale);
    }
    std::vector<SceneObject*> changed;
    refreshActiveInHierarchy(changed);
    if (!changed.empty() && scene_->isLive() && scene_->isAttached()) world().activationChanged(changed);
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneObject::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Counted without this object, so index is its final position: moving A to 2 in [A, B, C]
    // gives [B, C, A]. Out-of-range values go to the nearest end.
    const int n = static_cast<int>(list.size());
    index = std::clamp(index, 0, n);
    list.insert(list.begin() + index, this);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        // Takes the first child of that name and never backtracks, so a path that exists only
        // under a second child of the same name isn't found.
        for (const SceneObject* c : at->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        at = next;
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    std::string p = "/" + name;
    for (const SceneObject* o = parent_; o; o = o->parent_)
        p = "/" + o->name + p;
    return p;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

void SceneObject::collectSubtree(std::vector<SceneObject*>& out) {
    out.push_back(this);
    for (SceneObject* c : children_)
        c->collectSubtree(out);
}

Behaviour& SceneObject::add(const TypeInfo& type) {
    std::unique_ptr<Behaviour> b = type.create();
    Behaviour& ref = *b;
    ref.object_ = this;
    ref.type_ = &type;
    behaviours_.push_back(std::move(b));
    // Runs last because the behaviour needs its object, type and place in the list before the
    // world wakes it.
    if (scene_->isLive() && scene_->isAttached() && activeInHierarchy_ && !destroying_) world().awaken(*this);
    return ref;
}

// Lets the add<T>() template in the header reach the world's registry, as World is only declared
// there.
const TypeInfo& typeInfoFor(World& world, const std::type_info& type, std::unique_ptr<Behaviour> (*make)(),
                            bool hasFrame, bool hasPhysicsStep) {
    return world.typeInfoFor(type, make, hasFrame, hasPhysicsStep);
}
