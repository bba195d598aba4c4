/*
 * Runs the life of scene objects and their behaviours: waking, starting, switching, copying and
 * destroying them, and swapping scenes. makeScenes has to come first, since the other methods use
 * the scenes it creates. Destroy requests are queued and carried out by processDestroys, at once
 * or, during a frame or a waking pass, when that ends. A scene asked for during a frame also waits
 * for endFrame. The behaviour lists hold plain pointers, so a behaviour is unlisted and the lists
 * compacted before it is freed.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cxxabi.h>
#include <fmt/format.h>
#include <stdexcept>

World::World() = default;

World::~World() = default;

void World::makeScenes() {
    active_ = std::make_unique<Scene>(*this, "", -1, Scene::Kind::Live);
    active_->attached_ = true;
    kept_ = std::make_unique<Scene>(*this, "KeptAcrossScenes", -1, Scene::Kind::Kept);
    kept_->attached_ = true;
    // Not marked attached here, unlike the other two; awaken and enabledChanged act only in scenes
    // that are both live and attached.
    templates_ = std::make_unique<Scene>(*this, "Templates", -1, Scene::Kind::Templates);
}

std::unique_ptr<Scene> World::makeScene(std::string name, int buildIndex) {
    return std::make_unique<Scene>(*this, std::move(name), buildIndex, Scene::Kind::Live);
}

const TypeInfo& World::typeInfoFor(const std::type_info& type, std::unique_ptr<Behaviour> (*make)(),
                                   bool hasFrame, bool hasPhysicsStep) {
    // The first registration of a type stands: on later calls make and the two flags are ignored.
    if (const TypeInfo* t = registry.find(type)) return *t;
    return registry.add(type.name(), type, make, hasFrame, hasPhysicsStep);
}

// ---- Lifecycle ----

bool World::canRun(const Behaviour* b) {
    // An ended behaviour can stay in the lists until compactLists runs, hence the listed_ test.
    return b->listed_ && b->started_ && b->enabledLive_ && !b->isDestroying();
}

void World::bringToLife(Behaviour& b) {
    if (b.created_ || b.isDestroying()) return;
    // Set before the callback, so that a nested wake of the same object does not run onCreate
    // twice.
    b.created_ = true;
    if (!b.listed_) {
        b.listed_ = true;
        allLive_.push_back(&b);
        if (b.type_->hasFrame) frameList_.push_back(&b);
        if (b.type_->hasPhysicsStep) physicsList_.push_back(&b);
    }
    guard(b, "onCreate", [&] { b.onCreate(); });
    // onCreate may have switched the behaviour or its object off, or destroyed it, so the state is
    // read afresh here.
    if (b.enabled_ && b.object_->activeInHierarchy() && !b.isDestroying()) enableLive(b);
}

void World::enableLive(Behaviour& b) {
    if (b.enabledLive_) return;
    b.enabledLive_ = true;
    // A behaviour switched off and on before its start is queued twice; runStarts skips the second
    // entry because started_ is set by then.
    if (!b.started_) starting_.push_back(&b);
    guard(b, "onEnable", [&] { b.onEnable(); });
}

void World::disableLive(Behaviour& b) {
    if (!b.enabledLive_) return;
    // Cleared before onDisable, so a nested request to disable returns at once instead of calling
    // it again.
    b.enabledLive_ = false;
    guard(b, "onDisable", [&] { b.onDisable(); });
    behaviourStopped(b);
}

void World::awaken(SceneObject& root) {
    if (!root.scene().isLive() || !root.scene().isAttached()) return;
    std::vector<SceneObject*> objects;
    root.collectSubtree(objects);
    // Held as Refs, so that an object that goes away during a callback reads as null and is passed
    // over.
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    // A destroy asked for by an onCreate here waits until this pass is over, even outside a frame: the
    // pass and bringToLife still hold the object (a second copy of a singleton destroys itself this way).
    ++awakening_;
    for (Ref<SceneObject>& r : refs) {
        SceneObject* o = r.get();
        // Inactive objects are left uncreated; activationChanged wakes them when they first become
        // active.
        if (!o || !o->activeInHierarchy() || o->isDestroying()) continue;
        wakeObject(*o);
    }
    // A counter and not a flag, because an onCreate that instantiates something enters awaken
    // again; only the outermost pass carries out the destroys.
    if (--awakening_ == 0 && !inFrame_) processDestroys();
}

void World::wakeObject(SceneObject& o) {
    // onCreate may add behaviours to the same object: index, don't iterate.
    for (std::size_t i = 0; i < o.behaviours_.size(); ++i) {
        Behaviour& b = *o.behaviours_[i];
        // An earlier behaviour may have switched the object off; those after it wait for the next
        // activation.
        if (!o.activeInHierarchy()) break;
        if (!b.created_)
            bringToLife(b);
        else if (b.enabled_)
            enableLive(b);
    }
}

void World::activationChanged(const std::vector<SceneObject*>& changed) {
    std::vector<Ref<SceneObject>> refs(changed.begin(), changed.end());
    ++awakening_; // as in awaken(): objects first activated here are brought to life
    for (Ref<SceneObject>& r : refs) {
        SceneObject* o = r.get();
        if (!o || o->isDestroying()) continue;
        // Goes by the state at this moment, not at the time of the request, so a callback that has
        // switched the object back is respected.
        if (o->activeInHierarchy()) {
            wakeObject(*o);
        } else {
            for (std::size_t i = 0; i < o->behaviours_.size(); ++i)
                disableLive(*o->behaviours_[i]);
        }
    }
    if (--awakening_ == 0 && !inFrame_) processDestroys();
}

void World::enabledChanged(Behaviour& b) {
    // Before onCreate a change of enabled_ needs no action, since bringToLife reads the flag when
    // the time comes.
    if (!b.created_ || b.isDestroying()) return;
    if (!b.object_->scene().isLive() || !b.object_->scene().isAttached()) return;
    if (b.enabled_ && b.object_->activeInHierarchy())
        enableLive(b);
    else
        disableLive(b);
}

void World::runStarts() {
    // Behaviours made during an onStart start in the same pass.
    for (std::size_t i = 0; i < starting_.size(); ++i) {
        Behaviour* b = starting_[i];
        // An entry that is disabled by now is dropped with the list; enableLive queues it again
        // when it is next switched on.
        if (b->started_ || !b->enabledLive_ || b->isDestroying()) continue;
        b->started_ = true;
        guard(*b, "onStart", [&] { b->onStart(); });
    }
    starting_.clear();
}

// ---- Objects ----

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    Scene& scene = parent ? parent->scene() : *active_;
    SceneObject& o = scene.createObject(std::move(name), parent);
    return o;
}

void World::destroy(SceneObject& object) {
    if (object.destroying_) return;
    std::vector<SceneObject*> all;
    object.collectSubtree(all);
    // The whole subtree is marked at once, so name lookups and copies pass over it even while
    // removal waits. Only the top object is queued, and processDestroys collects the rest again.
    for (SceneObject* o : all)
        o->destroying_ = true;
    destroyObjects_.emplace_back(object);
    if (!inFrame_ && awakening_ == 0) processDestroys();
}

void World::destroy(Behaviour& behaviour) {
    if (behaviour.destroying_) return;
    behaviour.destroying_ = true;
    destroyBehaviours_.emplace_back(behaviour);
    if (!inFrame_ && awakening_ == 0) processDestroys();
}

void World::unlist(Behaviour& b) {
    if (b.listed_) {
        b.listed_ = false;
        // The other lists are only marked here; compactLists then drops many behaviours in one
        // pass.
        listsDirty_ = true;
    }
    // Switched off and on again before its first frame, it was queued to start twice: drop every entry.
    starting_.erase(std::remove(starting_.begin(), starting_.end(), &b), starting_.end());
}

void World::compactLists() {
    if (!listsDirty_) return;
    // This reads the behaviour itself, so compacting must happen while the unlisted ones are still
    // in memory.
    auto gone = [](Behaviour* b) { return !b->listed_; };
    frameList_.erase(std::remove_if(frameList_.begin(), frameList_.end(), gone), frameList_.end());
    physicsList_.erase(std::remove_if(physicsList_.begin(), physicsList_.end(), gone), physicsList_.end());
    allLive_.erase(std::remove_if(allLive_.begin(), allLive_.end(), gone), allLive_.end());
    listsDirty_ = false;
}

void World::finishObjects(std::vector<SceneObject*>& doomed) {
    // doomed lists parents before children; end children first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        SceneObject* o = *it;
        // Objects that come from endScene were not marked by a destroy call, so it is done here.
        o->destroying_ = true;
        for (auto& b : o->behaviours_)
            disableLive(*b);
    }
    // A second pass, so that every onDisable in the group has run before the first onDestroy.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        for (auto& b : (*it)->behaviours_)
            endBehaviour(*b);
}

void World::endBehaviour(Behaviour& b) {
    // A behaviour that was never woken gets no onDestroy, but it is still reported as ended and
    // unlisted.
    if (b.created_) guard(b, "onDestroy", [&] { b.onDestroy(); });
    behaviourEnded(b);
    unlist(b);
}

void World::processDestroys() {
    // A destroy may ask for more destroys; keep going until none is left.
    while (!destroyObjects_.empty() || !destroyBehaviours_.empty()) {
        std::vector<Ref<Behaviour>> behaviours;
        // Swapping empties the queue first, so callbacks can add requests without disturbing this
        // loop; the outer loop picks them up.
        behaviours.swap(destroyBehaviours_);
        for (Ref<Behaviour>& r : behaviours) {
            Behaviour* b = r.get();
            if (!b) continue;
            disableLive(*b);
            endBehaviour(*b);
            compactLists();
            auto& list = b->object_->behaviours_;
            list.erase(std::find_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; }));
        }
        std::vector<Ref<SceneObject>> objects;
        objects.swap(destroyObjects_);
        for (Ref<SceneObject>& r : objects) {
            SceneObject* o = r.get();
            if (!o) continue;
            std::vector<SceneObject*> all;
            o->collectSubtree(all);
            finishObjects(all);
            compactLists();
            // The callbacks in finishObjects may have removed the object already, so the Ref is
            // asked once more.
            if (SceneObject* again = r.get()) again->scene().erase(*again);
        }
    }
    compactLists();
}

namespace {
class MapRemap : public RefRemap {
public:
    explicit MapRemap(const std::map<const Trackable*, Trackable*>& m) : map_(m) {}
    // A reference to something inside the copied tree becomes its copy; a reference to anything
    // outside stays as it was.
    Trackable* map(Trackable* original) const override {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }

private:
    const std::map<const Trackable*, Trackable*>& map_;
};
} // namespace

// Copies the tree's structure, parents before children, and records each original with its copy in
// map and pairs. Behaviours are created but get neither field values nor callbacks here; copyOf
// does that afterwards.
SceneObject& World::cloneInto(const SceneObject& src, Scene& target, SceneObject* parent,
                              std::map<const Trackable*, Trackable*>& map,
                              std::vector<std::pair<Behaviour*, Behaviour*>>& pairs) {
    SceneObject& o = target.createObject(src.name, parent);
    o.tag = src.tag;
    o.layer = src.layer;
    o.activeSelf_ = src.activeSelf_;
    // Worked out directly, without callbacks; the parent's value is already final because parents
    // are copied first.
    o.activeInHierarchy_ = src.activeSelf_ && (!parent || parent->activeInHierarchy_);
    o.transform.setLocalPosition(src.transform.localPosition());
    o.transform.setLocalRotation(src.transform.localRotation());
    o.transform.setLocalScale(src.transform.localScale());
    map[&src] = &o;
    for (const auto& b : src.behaviours_) {
        if (b->isDestroying()) continue;
        std::unique_ptr<Behaviour> copy = b->type_->create();
        copy->object_ = &o;
        copy->type_ = b->type_;
        copy->enabled_ = b->enabled_;
        map[b.get()] = copy.get();
        pairs.emplace_back(copy.get(), b.get());
        o.behaviours_.push_back(std::move(copy));
    }
    for (const SceneObject* c : src.children_)
        if (!c->isDestroying()) cloneInto(*c, target, &o, map, pairs);
    return o;
}

SceneObject& World::copyOf(const SceneObject& original, SceneObject* parent,
                           const std::function<void(SceneObject&)>& place) {
    Scene& target = parent ? parent->scene() : *active_;
    std::map<const Trackable*, Trackable*> map;
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;
    SceneObject& copy = cloneInto(original, target, parent, map, pairs);
    // Placed before awaken, so that onCreate and onEnable already see the final position.
    place(copy);
    // Fields are copied once every copied object exists, so references into the copy can be remapped.
    MapRemap remap(map);
    for (auto& [dst, src] : pairs) {
        std::vector<FieldAccess> d = fieldsOf(*dst), s = fieldsOf(*src);
        for (std::size_t i = 0; i < d.size() && i < s.size(); ++i)
            d[i].type->copy(d[i].pointer, s[i].pointer, remap);
    }
    awaken(copy);
    return copy;
}

SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
    return copyOf(original, parent, [&](SceneObject& copy) {
        // Under a parent the copy keeps the local values that cloneInto gave it.
        if (parent) return;
        // A root copy keeps the original's world placement.
        copy.transform.setLocalPosition(original.transform.position());
        copy.transform.setLocalRotation(original.transform.rotation());
        // For example, an original of scale 3 under a parent of scale 2 gives a root copy of scale
        // 6.
        copy.transform.setLocalScale(original.transform.lossyScale());
    });
}

SceneObject& World::instantiate(const SceneObject& original, const glm::vec3& position,
                                const glm::quat& rotation, SceneObject* parent) {
    return copyOf(original, parent, [&](SceneObject& copy) {
        // These are world values even under a parent; the scale stays the original's local one.
        copy.transform.setPosition(position);
        copy.transform.setRotation(rotation);
    });
}

void World::keepAcrossScenes(SceneObject& object) {
    SceneObject& root = object.root();
    if (&root != &object)
        log.warning(fmt::format("{} is kept across scenes with its root {}", object.path(), root.path()));
    // Nothing to do for a root that is already kept or that sits in a scene that is not live.
    if (&root.scene() == kept_.get() || !root.scene().isLive()) return;
    root.scene().removeRoot(root);
    // The subtree moves without onDisable or onEnable, so its behaviours run on undisturbed.
    root.scene().moveSubtreeTo(root, *kept_);
    kept_->addRoot(root);
}

SceneObject* World::findActiveByName(std::string_view name) const {
    // The active scene comes first, so its object wins over a kept one of the same name.
    for (const Scene* s : {active_.get(), kept_.get()}) {
        std::vector<SceneObject*> all;
        s->collectObjects(all);
        for (SceneObject* o : all)
            if (o->activeInHierarchy() && !o->isDestroying() && o->name == name) return o;
    }
    return nullptr;
}

SceneObject* World::findObject(std::string_view pathOrName) const {
    // A leading '/' marks a path; other text, even when empty, is compared with the names of
    // active objects.
    if (!pathOrName.empty() && pathOrName.front() == '/') {
        for (const Scene* s : {active_.get(), kept_.get()})
            if (SceneObject* o = s->findByPath(pathOrName)) return o;
        return nullptr;
    }
    return findActiveByName(pathOrName);
}

// ---- Scenes ----

void World::endScene(Scene& scene) {
    // Comes before any callback or erase, while the scene's objects are all still there.
    sceneEnding(scene);
    std::vector<SceneObject*> all;
    scene.collectObjects(all);
    finishObjects(all);
    compactLists();
    while (!scene.roots().empty())
        scene.erase(*scene.roots().back());
}

void World::installScene(std::unique_ptr<Scene> scene) {
    sceneChanging();
    // active_ still names the old scene while its behaviours end; the new one takes over only
    // after that.
    endScene(*active_);
    active_ = std::move(scene);
    active_->attached_ = true;
    std::vector<SceneObject*> roots = active_->roots();
    // Waking may add or remove roots, so the loop walks a copy of the list.
    std::vector<Ref<SceneObject>> refs(roots.begin(), roots.end());
    for (Ref<SceneObject>& r : refs)
        if (SceneObject* o = r.get()) awaken(*o);
    sceneStarted(*active_);
    sceneChanging();
}

void World::replaceScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    if (inFrame_) {
        // A second request in the same frame replaces the first, whose scene is freed without ever
        // being installed.
        pendingScene_ = std::move(scene);
        return;
    }
    installScene(std::move(scene));
}

// ---- Frames and shutting down ----

void World::endFrame() {
    // Runs with inFrame_ still set, so destroys asked for by callbacks join the queue instead of
    // nesting, and a scene requested by an onDestroy is installed below.
    processDestroys();
    inFrame_ = false;
    if (pendingScene_) installScene(std::move(pendingScene_));
}

void World::shutdownWorld() {
    if (shutDown_) return;
    shutDown_ = true;
    inFrame_ = false;
    // A scene still waiting is dropped without being woken.
    pendingScene_.reset();
    endScene(*active_);
    endScene(*kept_);
    // Templates are erased directly, without the onDisable and onDestroy calls that endScene makes
    // for the other two scenes.
    while (!templates_->roots().empty())
        templates_->erase(*templates_->roots().back());
}

// ---- Guarded calls ----

namespace {
std::string demangled(const char* name) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it is released with free; if it fails, the
    // raw name is used.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}
} // namespace

void World::behaviourFailed(Behaviour& b, std::string_view what, std::exception_ptr error) {
    std::string kind = "an unknown exception", message;
    try {
        // Rethrowing is the way to get at the type inside an exception_ptr; something not derived
        // from std::exception keeps the default text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = demangled(typeid(e).name());
        message = e.what();
    } catch (...) {
    }
    log.warning(fmt::format("{}.{} threw {} at {}: {}; the behaviour is disabled", b.typeName(), what, kind,
                            b.object().path(), message));
    // Disabling runs onDisable, which is guarded too; a behaviour that throws there again is already off.
    if (b.enabled_) {
        // With enabled_ off, wakeObject does not switch the behaviour on again when its object is
        // reactivated.
        b.enabled_ = false;
        if (b.created_ && !b.isDestroying() && b.object_->scene().isLive() && b.object_->scene().isAttached())
            disableLive(b);
    }
}
