// Scene: owns a set of scene objects.
//
// The engine keeps three kinds of scene: the live scene that a scene file or code built (the running scene,
// with its build index and name), the scene of objects kept across scene changes, and the template store
// that holds prefabs named by fields (templates are never live: they get no calls and are only copied).
// A scene owns its objects; the hierarchy between them is a matter of the objects themselves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Engine;
class World;
class SceneObject;

class Scene {
public:
    enum class Kind { Live, Kept, Templates };

    Scene(World& world, std::string name, int buildIndex, Kind kind);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return world_; }
    /** The engine that runs this scene. */
    Engine& engine() const;
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Kind kind() const { return kind_; }
    /** Objects of a live or kept scene take part in frames; templates never do. */
    bool isLive() const { return kind_ != Kind::Templates; }
    /** False while a scene is being built off-line (a pending load): its objects get no calls yet. */
    bool isAttached() const { return attached_; }

    /** Makes an object in this scene (under `parent`, which must belong to it). No lifecycle calls. */
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);

    /** The root objects in order. */
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }
    /** The object at a path from a root ("/Canvas/Pause" or "Canvas/Pause"), or nullptr. */
    SceneObject* findByPath(std::string_view path) const;
    /** Every object, roots first then each subtree depth-first. */
    void collectObjects(std::vector<SceneObject*>& out) const;

private:
    friend class World;
    friend class SceneObject;

    void addRoot(SceneObject& o);
    void removeRoot(SceneObject& o);
    /** Moves `root` and its subtree into `target`. */
    void moveSubtreeTo(SceneObject& root, Scene& target);
    /** Removes and frees `o` and its subtree (no lifecycle calls: the engine made those). */
    void erase(SceneObject& o);

    World& world_;
    std::string name_;
    int buildIndex_;
    Kind kind_;
    bool attached_ = false;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
};
