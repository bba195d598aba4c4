// SceneObject: an object of a scene, with a name, a tag, an active flag, a transform, a parent and ordered
// children, and the behaviours attached to it.
//
// `activeSelf` is the object's own flag; `activeInHierarchy` is true when it and all its ancestors are
// active. Objects are made by the engine (Engine::createObject, instantiate, scene files) and owned by their
// scene; everything else holds `Ref<SceneObject>`. Structural changes that would disturb the frame (destroy)
// are deferred to the end of the frame; activation takes effect at once.
//
//     SceneObject& panel = engine.createObject("Pause", &canvas);
//     auto& menu = panel.add<Menu>();
//     panel.setActive(false);
//     if (auto* group = panel.get<InputGroup>()) group->interactable = false;
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Describer.h"
#include "platform/core/Transform.h"

class Scene;
class World;
class Engine;
struct TypeInfo;

class SceneObject : public Trackable {
public:
    SceneObject(Scene& scene, std::string objectName);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{*this};

    Scene& scene() const { return *scene_; }
    World& world() const;
    /** The engine that runs this object (defined by the runtime). */
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool compareTag(std::string_view t) const { return tag == t; }
    /** True once destroy was asked for this object or an ancestor; it gets no more calls. */
    bool isDestroying() const { return destroying_; }

    // ---- Hierarchy ----
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    /** Moves under `newParent` (nullptr: a root of its scene), keeping the world placement when asked. */
    void setParent(SceneObject* newParent, bool keepWorldPlacement = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    /** A descendant by relative path of names ("Panel/Button"), or nullptr. */
    SceneObject* findChild(std::string_view path) const;
    /** The path from the scene root, as "/Canvas/Pause/Resume". */
    std::string path() const;
    SceneObject& root();
    /** Appends this object and its whole subtree, depth-first in child order (parents before children). */
    void collectSubtree(std::vector<SceneObject*>& out);

    // ---- Behaviours ----
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    /** Adds a behaviour of kind T (registered under its C++ name if the registry doesn't know it). */
    template <class T> T& add();
    Behaviour& add(const TypeInfo& type);

    /** The first behaviour of kind T (or derived from it) on this object, or nullptr. */
    template <class T> T* get() const;
    template <class T> void getAll(std::vector<T*>& out) const;
    /** This object first, then its ancestors; inactive objects are skipped unless asked. */
    template <class T> T* getInParent(bool includeInactive = false) const;
    /** This object first, then its subtree depth-first in child order; inactive ones skipped unless asked. */
    template <class T> T* getInChildren(bool includeInactive = false) const;
    template <class T> void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;

private:
    friend class Scene;
    friend class World;

    void refreshActiveInHierarchy(std::vector<SceneObject*>& changed);
    template <class T> T* findInSubtree(bool includeInactive) const;
    template <class T> void collectInSubtree(std::vector<T*>& out, bool includeInactive) const;

    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    std::size_t slot_ = 0; // index in the scene's object list
};

// ---- Template members ----

template <class T> T* SceneObject::get() const {
    for (const auto& b : behaviours_)
        if (T* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

template <class T> void SceneObject::getAll(std::vector<T*>& out) const {
    for (const auto& b : behaviours_)
        if (T* t = dynamic_cast<T*>(b.get())) out.push_back(t);
}

template <class T> T* SceneObject::getInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->get<T>()) return t;
    }
    return nullptr;
}

template <class T> T* SceneObject::findInSubtree(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = get<T>()) return t;
    for (const SceneObject* c : children_)
        if (T* t = c->findInSubtree<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> T* SceneObject::getInChildren(bool includeInactive) const {
    return findInSubtree<T>(includeInactive);
}

template <class T> void SceneObject::collectInSubtree(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getAll<T>(out);
    for (const SceneObject* c : children_)
        c->collectInSubtree<T>(out, includeInactive);
}

template <class T> void SceneObject::getAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    collectInSubtree<T>(out, includeInactive);
}

/** Records on `type` which pointer-event hooks its class overrides (Registry.h, where TypeInfo is whole). */
void notePointerHooks(const TypeInfo& type, unsigned bits);

// Defined with World, which knows the registry.
const TypeInfo& typeInfoFor(World& world, const std::type_info& type, std::unique_ptr<Behaviour> (*make)(),
                            bool hasFrame, bool hasPhysicsStep);

template <class T> constexpr bool overridesFrame() {
    return !std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>;
}
template <class T> constexpr bool overridesPhysicsStep() {
    return !std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>;
}

/** The PointerHooks bits of the pointer-event hooks that T overrides (the widget layer routes by them). */
template <class T> constexpr unsigned pointerHooksOf() {
    using Hook = void (Behaviour::*)(const PointerEvent&);
    unsigned bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::onPointerPress), Hook>) bits |= PointerHooks::press;
    if constexpr (!std::is_same_v<decltype(&T::onPointerRelease), Hook>) bits |= PointerHooks::release;
    if constexpr (!std::is_same_v<decltype(&T::onPointerEnter), Hook>) bits |= PointerHooks::enter;
    if constexpr (!std::is_same_v<decltype(&T::onDragStart), Hook>) bits |= PointerHooks::dragStart;
    if constexpr (!std::is_same_v<decltype(&T::onDrag), Hook>) bits |= PointerHooks::drag;
    if constexpr (!std::is_same_v<decltype(&T::onDragEnd), Hook>) bits |= PointerHooks::dragEnd;
    return bits;
}

template <class T> T& SceneObject::add() {
    static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours can be added to a scene object");
    const TypeInfo& type = typeInfoFor(
        world(), typeid(T), []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); },
        overridesFrame<T>(), overridesPhysicsStep<T>());
    notePointerHooks(type, pointerHooksOf<T>());
    return static_cast<T&>(add(type));
}

// ---- References as fields ----

template <class T> struct FieldTraits<Ref<T>> {
    static constexpr const char* kind = "ref";
    static void read(Ref<T>& v, const Json& j, FieldReader& r) {
        v.reset();
        if (jsonIsNull(j)) return;
        r.deferRef(j, kindName(), [&v](SceneObject* o, Behaviour* explicitComponent) -> bool {
            if constexpr (std::is_same_v<T, SceneObject>) {
                (void)explicitComponent;
                v = Ref<T>(o);
                return o != nullptr;
            } else {
                T* t = explicitComponent ? dynamic_cast<T*>(explicitComponent) : (o ? o->get<T>() : nullptr);
                v = Ref<T>(t);
                return t != nullptr;
            }
        });
    }
    static void write(const Ref<T>& v, Json& out) {
        if constexpr (std::is_same_v<T, SceneObject>)
            writeObjectPath(v.get(), out);
        else
            writeObjectPath(v ? &v->object() : nullptr, out);
    }
    static void copy(Ref<T>& d, const Ref<T>& s, const RefRemap& m) {
        T* original = s.get();
        if (!original) {
            d.reset();
            return;
        }
        d = Ref<T>(dynamic_cast<T*>(m.map(original)));
    }
    static const char* kindName() {
        if constexpr (std::is_same_v<T, SceneObject>)
            return "object";
        else
            return "component";
    }
};

template <class T> T* Describer::objectArgument(SceneObject* o) {
    if constexpr (std::is_same_v<T, SceneObject>)
        return o;
    else
        return o ? o->get<T>() : nullptr;
}
