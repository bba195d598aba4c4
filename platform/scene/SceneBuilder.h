// SceneBuilder: turns a scene file (or a prefab used as a template) into scene objects and behaviours.
//
// Building goes in three steps, so that a pending load can spread them over frames:
//   plan     read the JSON, expand prefab includes (each with its own root and ids), apply overrides, check
//            types and ids; nothing is made yet. Objects nest at most maxObjectDepth deep, a scene expands
//            to at most maxObjects objects and field values nest at most maxValueDepth deep (Describer.h);
//            beyond that the file is refused, so hostile data can neither exhaust the stack nor memory
//   build    make the objects in file order, a slice at a time, with their behaviours and field values;
//            references are only noted
//   resolve  one pass over every noted reference once the whole scene exists
// Each problem becomes one line "FILE: /Object/Path: Type.field: what"; a builder with problems has failed
// and its scene must not be used. Building happens on a detached scene (or the template store), so no
// behaviour hears anything until the engine installs the scene.
//
//     auto scene = engine.makeScene("Level1", 1);
//     SceneBuilder builder(manager, *scene);
//     if (builder.planScene(text, "content/scenes/levels/Level1.json"))
//         while (!builder.buildSome(100)) {}
//     builder.resolveReferences();
//     if (!builder.failed()) engine.replaceScene(std::move(scene));
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Scene;
class SceneObject;
class SceneManager;
struct TypeInfo;

class SceneBuilder {
public:
    SceneBuilder(SceneManager& manager, Scene& target);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    /** Plans a scene file: {"objects": [...]}, any number of roots. False when it has problems. */
    bool planScene(const std::string& jsonText, const std::string& fileName);
    /** Plans the prefab at `prefabPath` (relative to the content folder) as one root of the target. */
    bool planTemplate(const std::string& prefabPath);

    /** Makes up to `budget` more objects; true once every planned object exists. */
    bool buildSome(std::size_t budget);
    bool built() const { return next_ >= order_.size(); }
    std::size_t plannedCount() const { return order_.size(); }
    std::size_t builtCount() const { return next_; }

    /** Resolves every reference noted while building, in one pass. */
    void resolveReferences();

    /** Deepest nesting of objects (a root is level 1), counted across prefab includes. */
    static constexpr int maxObjectDepth = 256;
    /** Most objects a scene or template may expand to, prefabs included; checked while planning. */
    static constexpr std::size_t maxObjects = 100000;

    /** With `strict`, a key written twice in one JSON object is a problem (for `check`); else a warning. */
    void setStrict(bool strict) { strict_ = strict; }

    const std::vector<std::string>& problems() const { return problems_; }
    /** What loading lets pass but reports: keys written twice in one object (the last one counts). */
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool failed() const { return !problems_.empty(); }
    /** The root objects made so far, in file order. */
    const std::vector<SceneObject*>& roots() const { return builtRoots_; }

private:
    struct Scope;
    struct PlanNode;
    struct ComponentPlan;
    struct FieldValue;
    struct PendingRef;
    class Reader;

    std::unique_ptr<PlanNode> planObject(const nlohmann::json& j, int scope, PlanNode* parent,
                                         const std::string& where, const std::string* rename);
    std::unique_ptr<PlanNode> planInclude(const nlohmann::json& j, int scope, PlanNode* parent,
                                          const std::string& where);
    const nlohmann::json* prefabRoot(const std::string& path, const std::string& fileName,
                                     const std::string& where);
    void planOverride(PlanNode& root, const std::string& relative, const nlohmann::json& o, int scope);
    void planTransform(PlanNode& node, const nlohmann::json& t, const std::string& file);
    void planComponents(PlanNode& node, const nlohmann::json& list, int scope);
    void planChildren(PlanNode& node, const nlohmann::json& list, int scope);
    void mergeField(ComponentPlan& c, const std::string& name, const nlohmann::json& value, int scope,
                    const std::string& at);
    bool parse(const std::string& text, const std::string& fileName, nlohmann::json& out);
    void finishPlan();
    /** Refuses each planned object whose world position or scale would not fit a float. */
    void checkPlacement();
    void buildNode(PlanNode& node);
    SceneObject* findTarget(const PendingRef& ref, std::string& why);
    void problem(const std::string& file, const std::string& objectPath, const std::string& what);

    SceneManager& manager_;
    Scene& target_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<std::unique_ptr<PlanNode>> roots_;
    std::vector<PlanNode*> order_; // every planned object, parents before children
    std::size_t next_ = 0;
    std::vector<SceneObject*> builtRoots_;
    std::vector<std::unique_ptr<PendingRef>> refs_;
    std::vector<std::string> includeStack_;
    std::map<std::string, nlohmann::json> prefabs_; // parsed prefab files of this build
    std::vector<std::string> problems_;
    std::vector<std::string> warnings_;
    std::set<std::string> seen_;
    bool strict_ = false;
    std::size_t planned_ = 0; // objects planned so far
    bool tooMany_ = false;    // planned_ passed maxObjects: planning stops
};
