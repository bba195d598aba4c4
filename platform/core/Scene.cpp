/*
 * Owns scene objects in a dense array and keeps the ordered list of roots. Each object's slot_ is
 * its index in objects_, so it can be taken out without a search, and every removal has to repair
 * the slot of the object that fills the gap. The array's order therefore says nothing about the
 * hierarchy; traversal follows roots_ and the children lists.
 */
#include "platform/core/Scene.h"

#include "platform/core/SceneObject.h"

#include <algorithm>

Scene::Scene(World& world, std::string name, int buildIndex, Kind kind)
    : world_(world), name_(std::move(name)), buildIndex_(buildIndex), kind_(kind) {}

Scene::~Scene() {
    // Children before parents is not needed: objects don't touch each other when freed.
    objects_.clear();
}

SceneObject& Scene::createObject(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    ref.slot_ = objects_.size();
    objects_.push_back(std::move(o));
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        // A new object's own flag is on, so its hierarchy state is simply its parent's.
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(&ref);
    }
    return ref;
}

void Scene::addRoot(SceneObject& o) {
    roots_.push_back(&o);
}

void Scene::removeRoot(SceneObject& o) {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    if (it != roots_.end()) roots_.erase(it);
}

// Moves ownership only. Parent links and root lists stay as they are, so the caller unlinks the
// root first and relinks it afterwards, as setParent() does.
void Scene::moveSubtreeTo(SceneObject& root, Scene& target) {
    std::vector<SceneObject*> all;
    root.collectSubtree(all);
    for (SceneObject* o : all) {
        std::unique_ptr<SceneObject> owned = std::move(objects_[o->slot_]);
        // Swap-remove keeps slots dense.
        if (o->slot_ != objects_.size() - 1) {
            // With [A, B, C], taking A moves C into slot 0 and sets its slot_ to 0; pop_back()
            // then drops only an empty pointer.
            objects_[o->slot_] = std::move(objects_.back());
            objects_[o->slot_]->slot_ = o->slot_;
        }
        objects_.pop_back();
        o->scene_ = &target;
        o->slot_ = target.objects_.size();
        target.objects_.push_back(std::move(owned));
    }
}

void Scene::erase(SceneObject& o) {
    std::vector<SceneObject*> all;
    o.collectSubtree(all);
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &o));
        o.parent_ = nullptr;
    } else {
        removeRoot(o);
    }
    // Free deepest first so that nothing outlives what it hangs from.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* x = *it;
        // Read afresh for each object, because an earlier removal in this loop may have moved it
        // to another slot.
        const std::size_t slot = x->slot_;
        std::unique_ptr<SceneObject> owned = std::move(objects_[slot]);
        if (slot != objects_.size() - 1) {
            objects_[slot] = std::move(objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
        owned.reset();
    }
}

SceneObject* Scene::findByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_)
        if (r->name == first) {
            if (slash == std::string_view::npos) return r;
            // A miss under one root goes on to the next root of the same name. A trailing slash,
            // as in "Canvas/", leaves an empty rest, for which findChild() returns the root
            // itself.
            if (SceneObject* hit = r->findChild(path.substr(slash + 1))) return hit;
        }
    return nullptr;
}

void Scene::collectObjects(std::vector<SceneObject*>& out) const {
    for (SceneObject* r : roots_)
        r->collectSubtree(out);
}
