/*
 * Turns scene and prefab JSON into live objects in three passes: plan, build, resolve. Planning
 * expands includes and overrides into a tree of PlanNodes and collects problems rather than
 * stopping at the first; finishPlan then flattens the tree into order_, parents ahead of children.
 * buildSome creates a limited number of objects per call and reads their fields through Reader,
 * which parks references in refs_. resolveReferences has to come last, because a reference may
 * point at an object built after the one that holds it. Parked references keep raw pointers into
 * the plan's JSON, so the plan must outlive that pass.
 */
#include "platform/scene/SceneBuilder.h"

#include "platform/core/ContentReader.h"
#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string_view>
#include <unordered_map>

// A file's own frame of reference: "/..." paths start at its root and "#ids" are its own, so a prefab means
// the same wherever it is included.
struct SceneBuilder::Scope {
    std::string file;         // as shown in messages
    // Set once the root has been planned. findTarget tells a prefab from a scene file by this
    // pointer.
    PlanNode* root = nullptr; // the prefab's root; nullptr for a scene file
    // Kept apart from root->name because an including file may rename the root, while paths inside
    // the prefab go on using the old name.
    std::string rootName;     // the root's name as the prefab itself writes it
    // Ids lead to plan nodes because no SceneObject exists while files are read; findTarget goes
    // on through `built`.
    std::map<std::string, PlanNode*> ids;
};

// One field value, read in the frame of reference of the file that wrote it (an override belongs to the
// including file). `holder` is {name: value}; it lives until the references in it are resolved.
struct SceneBuilder::FieldValue {
    std::string name;
    int scope = 0;
    // Wrapped in an object so that a single field can be read as if it were a component's whole
    // field set.
    Json holder;
};

// A component to be added. `type` is set in a plan that has reached a node, since unknown types
// are dropped first, and `fields` holds at most one entry per name (see mergeField).
struct SceneBuilder::ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldValue> fields;
};

// One object as planned, with includes expanded and overrides applied. The initial values here are
// what an object gets when its file leaves the key out.
struct SceneBuilder::PlanNode {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    int layer = 0;
    glm::vec3 position{0.0f};
    // glm's constructor takes w first, so this is the identity rotation.
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    // The file that describes the object itself: the root of an included prefab carries the
    // prefab's scope, not that of the including file.
    int scope = 0;
    // Counted from 1 at a scene root and carried on through includes, so nesting prefabs does not
    // restart the count.
    int depth = 1;
    PlanNode* parent = nullptr;
    std::vector<ComponentPlan> components;
    std::vector<std::unique_ptr<PlanNode>> children;
    // Null until buildNode has run for this node.
    SceneObject* built = nullptr;

    // Worked out from the current names at each call, e.g. "/Garage/Car" for a Car whose parent is
    // the root Garage.
    std::string path() const { return (parent ? parent->path() : std::string()) + "/" + name; }
};

// A reference waiting for its target. Either `path` or `prefab` is filled, and `component` goes
// with `path`. `fieldValue` is the field's whole value and `value` the reference somewhere inside
// it; both point into a FieldValue's holder, which must stay alive and unmoved until the reference
// is resolved.
struct SceneBuilder::PendingRef {
    int scope = 0;
    SceneObject* holder = nullptr;
    std::string type;  // the holder's component type, for messages
    std::string field; // the field's name
    const Json* fieldValue = nullptr;
    const Json* value = nullptr;
    std::string path;      // "/A/B", "#id/C", "./C", "../D"
    std::string component; // explicit component type, or ""
    std::string prefab;    // a template reference
    // Stores the target in the field; false when the object, or the named component, is not of the
    // kind the field takes. The second argument is null when the reference names no component.
    std::function<bool(SceneObject*, Behaviour*)> assign;
};

namespace {
std::string shown(const Json& j) {
    return shortJson(j);
}

// A plain "Child" is refused and has to be written "./Child", so a relative path can't be mistaken
// for ordinary text. The length test refuses a lone "/" or "#", which name nothing.
bool isReferencePath(std::string_view p) {
    if (p.size() > 1 && (p.front() == '/' || p.front() == '#')) return true;
    return p == "." || p == ".." || p.substr(0, 2) == "./" || p.substr(0, 3) == "../";
}

// The name a prefab's root gives itself ("" when it has none).
std::string nameOf(const Json& object) {
    auto it = object.find("name");
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A '/' in a name would make the object unreachable, since paths are split at that character.
bool isObjectName(const Json& j) {
    return j.is_string() && !j.get_ref<const std::string&>().empty() &&
           j.get_ref<const std::string&>().find('/') == std::string::npos;
}

// Walks "A/B", ".", ".." steps from `from`; nullptr when a step names nothing. ".." from a root object
// climbs to the scene's own level, where a name picks a root, so "../Sibling" works for roots as well.
SceneObject* walk(SceneObject* from, std::string_view rest) {
    if (!from) return nullptr;
    const Scene& scene = from->scene();
    // True while the walk stands above the roots. `from` is null then, so the steps below must
    // test this flag before using it.
    bool atTop = false;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty steps are skipped, so "A//B" and "A/B/" lead to the same objects as "A/B" and "A".
        if (step.empty() || step == ".") continue;
        if (step == "..") {
            // There is nothing above the scene's own level, so a second ".." from a root fails.
            if (atTop) return nullptr;
            from = from->parent();
            atTop = from == nullptr;
            continue;
        }
        const std::vector<SceneObject*>& candidates = atTop ? scene.roots() : from->children();
        SceneObject* next = nullptr;
        // Among siblings of the same name the first one wins.
        for (SceneObject* c : candidates)
            if (c->name == step) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        from = next;
        atTop = false;
    }
    // A path that ends above the roots, such as ".." from a root object, names no object.
    return atTop ? nullptr : from;
}

// Where `target` sits inside `root`, as "[2]" or ".inner[0]"; "" for the root itself.
bool locate(const Json& root, const Json* target, std::string& out) {
    // Compares addresses, not contents, so two equal entries can be told apart: in ["/A", "/A"] a
    // pointer to the second gives "[1]". `target` must therefore point into this very value and
    // not at a copy.
    if (&root == target) return true;
    if (root.is_array()) {
        for (std::size_t i = 0; i < root.size(); ++i) {
            std::string inner;
            if (locate(root[i], target, inner)) {
                out = fmt::format("[{}]{}", i, inner);
                return true;
            }
        }
    } else if (root.is_object()) {
        for (auto it = root.begin(); it != root.end(); ++it) {
            std::string inner;
            if (locate(*it, target, inner)) {
                out = "." + it.key() + inner;
                return true;
            }
        }
    }
    return false;
}

const char* const referenceForms =
    "a reference (\"/Path\", \"#id\", \"./Child\", \"../Sibling\", {\"object\": ..., \"component\": ...} or "
    "{\"prefab\": ...})";
} // namespace

// Notes each reference met while field values are read; they are resolved once the whole scene exists.
class SceneBuilder::Reader : public FieldReader {
public:
    explicit Reader(SceneBuilder& builder) : builder_(builder) {}

    // The caller sets these fields before reading a value; deferRef copies them into the
    // PendingRef, so one Reader can serve many fields in turn.
    int scope = 0;
    SceneObject* holder = nullptr;
    std::string type, field;
    const Json* fieldValue = nullptr;

    // Checks how the reference is written and leaves finding its target to resolveReferences. A
    // malformed one throws FieldError, which buildNode reports; as the reference is queued on the
    // last line, a throw leaves nothing behind in refs_. The address of `value` is kept, so it
    // must belong to the field's holder.
    void deferRef(const Json& value, const char*,
                  std::function<bool(SceneObject*, Behaviour*)> assign) override {
        auto ref = std::make_unique<PendingRef>();
        ref->scope = scope;
        ref->holder = holder;
        ref->type = type;
        ref->field = field;
        ref->fieldValue = fieldValue;
        ref->value = &value;
        ref->assign = std::move(assign);
        if (value.is_string()) {
            ref->path = value.get<std::string>();
            if (!isReferencePath(ref->path))
                throw FieldError(fmt::format("expected {}, got {}", referenceForms, shown(value)));
        } else if (value.is_object() && value.contains("prefab")) {
            const Json& p = value["prefab"];
            // The size test keeps "prefab" from being mixed with "object" or "component": a
            // template reference stands alone.
            if (value.size() != 1 || !p.is_string() || !ContentReader::isContentPath(p.get<std::string>()))
                throw FieldError("expected {\"prefab\": \"a path inside the content folder\"}, got " +
                                 shown(value));
            ref->prefab = p.get<std::string>();
        } else if (value.is_object() && value.contains("object")) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (it.key() == "object") {
                    if (!it->is_string() || !isReferencePath(it->get<std::string>()))
                        throw FieldError(
                            fmt::format("object: expected {}, got {}", referenceForms, shown(*it)));
                    ref->path = it->get<std::string>();
                } else if (it.key() == "component") {
                    if (!it->is_string())
                        throw FieldError("component: expected a type name, got " + shown(*it));
                    ref->component = it->get<std::string>();
                    // An unknown type is reported here, as a fault in the writing; whether the
                    // target really has the component can't be known before everything is built.
                    if (!builder_.manager_.engine().registry.find(ref->component))
                        throw FieldError(fmt::format("component: unknown type \"{}\"", ref->component));
                } else {
                    throw FieldError(fmt::format("{}: unknown key in a reference", it.key()));
                }
            }
        } else {
            throw FieldError(fmt::format("expected {}, got {}", referenceForms, shown(value)));
        }
        builder_.refs_.push_back(std::move(ref));
    }

    Engine& engine() override { return builder_.manager_.engine(); }

private:
    SceneBuilder& builder_;
};

SceneBuilder::SceneBuilder(SceneManager& manager, Scene& target) : manager_(manager), target_(target) {}

// Defined here because the nested types are complete in this file, which the unique_ptrs holding
// them need in order to delete them.
SceneBuilder::~SceneBuilder() = default;

// Joins the parts that aren't empty with ": ", e.g. "content/a.json: /Car: id: ...". A caller
// holding a finished line passes it as `file` and leaves the rest empty. A line already seen is
// dropped, so a fault met through several includes is told once.
void SceneBuilder::problem(const std::string& file, const std::string& objectPath, const std::string& what) {
    std::string line = file;
    for (const std::string* part : {&objectPath, &what})
        if (!part->empty()) line += (line.empty() ? "" : ": ") + *part;
    if (seen_.insert(line).second) problems_.push_back(std::move(line));
}

// ---- Plan ----

bool SceneBuilder::parse(const std::string& text, const std::string& fileName, Json& out) {
    std::string error;
    std::vector<std::string> duplicates;
    if (!ContentReader::parseJson(text, fileName, out, error, &duplicates)) {
        // The parser's message already begins with the file name and position, so it goes in as
        // the whole line.
        problem(error, "", "");
        return false;
    }
    for (std::string& d : duplicates) {
        // A key written twice fails the plan in strict mode and is a warning otherwise. Both ways
        // share seen_, so a repeated line shows up once.
        if (strict_)
            problem(d, "", "");
        else if (seen_.insert(d).second)
            warnings_.push_back(std::move(d));
    }
    return true;
}

bool SceneBuilder::planScene(const std::string& jsonText, const std::string& fileName) {
    // The scene's scope must be the first one pushed: its objects are planned with scope 0, and
    // the message for too many objects names the file of the first scope.
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->file = fileName;
    Json json;
    if (!parse(jsonText, fileName, json)) return false;
    if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
        problem(fileName, "", "expected {\"objects\": [ ... ]}");
        return false;
    }
    // An unknown key is noted and planning goes on, so that one run shows as many problems as it
    // can. The result is still false in the end.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "objects") problem(fileName, "", it.key() + ": unknown key");
    const Json& objects = json["objects"];
    // An object that can't be planned is left out and its siblings are still checked.
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (auto node = planObject(objects[i], 0, nullptr, fmt::format("objects[{}]", i), nullptr))
            roots_.push_back(std::move(node));
    finishPlan();
    return !failed();
}

// Plans one prefab as if it were a scene with a single root. Its scope 0 has a root, unlike a
// scene's, so "/..." paths in it start at the prefab's own root name.
bool SceneBuilder::planTemplate(const std::string& prefabPath) {
    const Json* root = prefabRoot(prefabPath, "", "");
    if (!root) return false;
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->file = manager_.content().displayName(prefabPath);
    scopes_.back()->rootName = nameOf(*root);
    // The prefab counts as being included while it is planned, so a descendant that includes it
    // again is caught as a cycle.
    includeStack_.push_back(prefabPath);
    auto node = planObject(*root, 0, nullptr, "objects[0]", nullptr);
    includeStack_.pop_back();
    if (node) {
        scopes_[0]->root = node.get();
        roots_.push_back(std::move(node));
    }
    finishPlan();
    return !failed();
}

// Returns the root object's JSON from prefabs_, reading the file at its first use. The pointer is
// held while nested includes add further prefabs, so prefabs_ must be a container that leaves its
// elements in place as it grows. Null means the problem has been reported.
const Json* SceneBuilder::prefabRoot(const std::string& path, const std::string& fileName,
                                     const std::string& where) {
    auto cached = prefabs_.find(path);
    if (cached != prefabs_.end()) return &cached->second["objects"][0];
    const ContentReader& content = manager_.content();
    const std::string prefabFile = content.displayName(path);
    std::string text, error;
    if (!content.readText(path, text, error)) {
        // With no including file to blame, the read error stands on its own.
        problem(fileName, where, fileName.empty() ? error : "prefab: " + error);
        return nullptr;
    }
    Json json;
    if (!parse(text, prefabFile, json)) return nullptr;
    if (!json.is_object() || json.size() != 1 || !json.contains("objects") || !json["objects"].is_array() ||
        json["objects"].size() != 1 || !json["objects"][0].is_object()) {
        problem(prefabFile, "", "a prefab holds exactly one root object: {\"objects\": [ { ... } ]}");
        return nullptr;
    }
    // Stored after the checks, so a prefab that failed is read again at its next include; seen_
    // keeps its messages from piling up.
    return &(prefabs_[path] = std::move(json))["objects"][0];
}

// Plans one object with everything below it; null when it has to be left out. `where` is its place
// in the list, such as "children[2]", which also serves as its name in messages when it has no
// usable one. `rename` is the name an including file gives a prefab's root and wins over the
// root's own.
std::unique_ptr<SceneBuilder::PlanNode> SceneBuilder::planObject(const Json& j, int scope, PlanNode* parent,
                                                                 const std::string& where,
                                                                 const std::string* rename) {
    // The reference stays valid while nested includes grow scopes_, because the vector holds
    // pointers to the scopes and not the scopes themselves.
    const std::string& file = scopes_[scope]->file;
    const std::string spot = parent ? parent->path() + "/" + where : where;
    // Once the limit is hit, the calls still to come end here quietly, so the message isn't
    // repeated for the remaining objects.
    if (tooMany_) return nullptr;
    if (!j.is_object()) {
        problem(file, spot, "expected an object, got " + shown(j));
        return nullptr;
    }
    const int depth = parent ? parent->depth + 1 : 1;
    if (depth > maxObjectDepth) {
        problem(file, parent->path(), fmt::format("objects nested deeper than {} levels", maxObjectDepth));
        return nullptr;
    }
    // Must come before the counting: planInclude calls back with the prefab's root and the same
    // parent, so an include adds one object and one level, not two.
    if (j.contains("prefab")) return planInclude(j, scope, parent, spot);
    // Few files can expand to a great many objects: five nested levels that each include the next
    // one ten times make 10 x 10 x 10 x 10 x 10 = 100000 at the bottom. The message names the
    // includes under way, since the outermost file alone may look small.
    if (++planned_ > maxObjects) {
        tooMany_ = true;
        std::string chain;
        for (const std::string& s : includeStack_)
            chain += (chain.empty() ? "" : " -> ") + s;
        problem(scopes_.front()->file, parent ? parent->path() : spot,
                fmt::format("expands to more than {} objects{}{}", maxObjects,
                            chain.empty() ? "" : "; prefabs being included: ", chain));
        return nullptr;
    }

    auto node = std::make_unique<PlanNode>();
    node->scope = scope;
    node->depth = depth;
    node->parent = parent;
    auto name = j.find("name");
    const bool named = name != j.end() && isObjectName(*name);
    node->name = rename ? *rename : named ? name->get<std::string>() : where;
    // Tested even when a rename is given: a prefab's root needs a name of its own, because the
    // paths inside the prefab start with it.
    if (!named)
        problem(file, spot,
                "name: expected a text without '/', got " + (name == j.end() ? "nothing" : shown(*name)));
    // Taken after the name is set, or messages would show a path with an empty last step.
    const std::string at = node->path();

    auto readInto = [&](const std::string& key, const Json& v, auto& field) {
        try {
            readValue(field, v);
        } catch (const FieldError& e) {
            problem(file, at, key + ": " + e.what());
        }
    };
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") continue;
        if (key == "id") {
            if (!it->is_string() || it->get<std::string>().empty()) {
                problem(file, at, "id: expected a text, got " + shown(*it));
                continue;
            }
            // emplace leaves an existing entry alone, so the first object keeps the id and the
            // message names both.
            auto [slot, fresh] = scopes_[scope]->ids.emplace(it->get<std::string>(), node.get());
            if (!fresh)
                problem(file, at,
                        fmt::format("id: \"{}\" is also used by {}", slot->first, slot->second->path()));
        } else if (key == "tag") {
            readInto(key, *it, node->tag);
        } else if (key == "active") {
            readInto(key, *it, node->active);
        } else if (key == "layer") {
            readInto(key, *it, node->layer);
        } else if (key == "transform") {
            planTransform(*node, *it, file);
        } else if (key == "components") {
            planComponents(*node, *it, scope);
        } else if (key == "children") {
            planChildren(*node, *it, scope);
        } else {
            problem(file, at, key + ": unknown key");
        }
    }
    return node;
}

// Plans the prefab in a new scope, then applies what the including file says in that file's own
// scope. Returns the prefab's root, to be placed like an ordinary child.
std::unique_ptr<SceneBuilder::PlanNode> SceneBuilder::planInclude(const Json& j, int scope, PlanNode* parent,
                                                                  const std::string& spot) {
    const std::string& file = scopes_[scope]->file;
    const Json& p = j["prefab"];
    if (!p.is_string() || !ContentReader::isContentPath(p.get<std::string>())) {
        problem(file, spot, "prefab: expected a path inside the content folder, got " + shown(p));
        return nullptr;
    }
    const std::string path = p.get<std::string>();
    std::string rename;
    if (auto name = j.find("name"); name != j.end()) {
        if (isObjectName(*name))
            rename = name->get<std::string>();
        else
            problem(file, spot, "name: expected a text without '/', got " + shown(*name));
    }
    // The node doesn't exist yet, so its path is put together by hand for messages: a rename to
    // "Taxi" under "/Garage" gives "/Garage/Taxi".
    const std::string at = rename.empty() ? spot : (parent ? parent->path() : std::string()) + "/" + rename;
    // Looks at the includes still under way and not at prefabs used earlier, so the same prefab
    // may stand side by side many times.
    if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
        std::string chain;
        for (const std::string& s : includeStack_)
            chain += s + " -> ";
        problem(file, at, fmt::format("prefab: \"{}\" includes itself: {}{}", path, chain, path));
        return nullptr;
    }
    const Json* root = prefabRoot(path, file, at);
    if (!root) return nullptr;

    // Each include gets a scope of its own, even for a prefab used before, so two copies can use
    // the same ids without clashing.
    const int inner = static_cast<int>(scopes_.size());
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->file = manager_.content().displayName(path);
    scopes_.back()->rootName = nameOf(*root);
    includeStack_.push_back(path);
    auto node = planObject(*root, inner, parent, "objects[0]", rename.empty() ? nullptr : &rename);
    // Taken off before the including file's additions are planned: an extra child that includes
    // the same prefab belongs to the including file and is no cycle.
    includeStack_.pop_back();
    if (!node) return nullptr;
    scopes_[inner]->root = node.get();

    // What the including file says about the prefab's root, then its overrides and extra children.
    const std::string where = node->path();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "prefab" || key == "name") continue;
        if (key == "id") {
            if (!it->is_string() || it->get<std::string>().empty()) {
                problem(file, where, "id: expected a text, got " + shown(*it));
                continue;
            }
            // This id goes into the including file's scope, while an id the prefab gives its root
            // stays in the prefab's. One object can thus have an id in both files.
            auto [slot, fresh] = scopes_[scope]->ids.emplace(it->get<std::string>(), node.get());
            if (!fresh)
                problem(file, where,
                        fmt::format("id: \"{}\" is also used by {}", slot->first, slot->second->path()));
        } else if (key == "active" || key == "tag" || key == "layer" || key == "transform") {
            // These keys are short forms of an override on ".": "active": false is handled as
            // {"active": false} for the root, so both spellings follow the same rules.
            Json single = Json::object();
            single[key] = *it;
            planOverride(*node, ".", single, scope);
        } else if (key == "overrides") {
            if (!it->is_object()) {
                problem(file, where, "overrides: expected {\"Path/In/Prefab\": { ... }}, got " + shown(*it));
                continue;
            }
            for (auto o = it->begin(); o != it->end(); ++o)
                planOverride(*node, o.key(), *o, scope);
        } else if (key == "children") {
            planChildren(*node, *it, scope);
        } else if (key == "addComponents") {
            planComponents(*node, *it, scope);
        } else {
            problem(file, where, key + ": unknown key");
        }
    }
    return node;
}

// Changes planned objects inside an included prefab before they are built. `relative` is matched
// against names as planned, so a nested prefab that was renamed is found under its new name. ".."
// has no climbing sense here, which keeps an override within the prefab. `scope` is the overriding
// file's, so references in the new values are resolved there.
void SceneBuilder::planOverride(PlanNode& root, const std::string& relative, const Json& o, int scope) {
    const std::string& file = scopes_[scope]->file;
    PlanNode* target = &root;
    std::string_view rest = relative;
    while (target && !rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (step.empty() || step == ".") continue;
        PlanNode* next = nullptr;
        for (auto& c : target->children)
            if (c->name == step) {
                next = c.get();
                break;
            }
        target = next;
    }
    if (!target) {
        problem(file, root.path(), fmt::format("overrides: \"{}\": no such object in the prefab", relative));
        return;
    }
    const std::string at = target->path();
    if (!o.is_object()) {
        problem(file, at, fmt::format("overrides: \"{}\": expected an object, got {}", relative, shown(o)));
        return;
    }
    auto readInto = [&](const std::string& key, const Json& v, auto& field) {
        try {
            readValue(field, v);
        } catch (const FieldError& e) {
            problem(file, at, key + ": " + e.what());
        }
    };
    for (auto it = o.begin(); it != o.end(); ++it) {
        const std::string& key = it.key();
        if (key == "active") {
            readInto(key, *it, target->active);
        } else if (key == "tag") {
            readInto(key, *it, target->tag);
        } else if (key == "layer") {
            readInto(key, *it, target->layer);
        } else if (key == "transform") {
            // Changes just the parts that are given: an override with a position alone keeps the
            // prefab's rotation and scale.
            planTransform(*target, *it, file);
        } else if (key == "addComponents") {
            planComponents(*target, *it, scope);
        } else if (key == "components") {
            if (!it->is_object()) {
                problem(file, at,
                        "components: expected {\"TypeName\": {\"field\": value}}, got " + shown(*it));
                continue;
            }
            for (auto c = it->begin(); c != it->end(); ++c) {
                ComponentPlan* plan = nullptr;
                // Takes the first component of that type; with two of the same type on one object,
                // the second can't be reached by an override.
                for (ComponentPlan& candidate : target->components)
                    if (candidate.type->name == c.key()) {
                        plan = &candidate;
                        break;
                    }
                if (!plan) {
                    problem(file, at, c.key() + ": the object has no such component to override");
                    continue;
                }
                if (!c->is_object()) {
                    problem(file, at, c.key() + ": expected an object of fields, got " + shown(*c));
                    continue;
                }
                // The keys here are field names directly, without the "fields" wrapper of a
                // component list. Fields not mentioned keep the prefab's values.
                for (auto f = c->begin(); f != c->end(); ++f)
                    mergeField(*plan, f.key(), *f, scope, at);
            }
        } else {
            problem(file, at, key + ": unknown key in an override");
        }
    }
}

void SceneBuilder::planTransform(PlanNode& node, const Json& t, const std::string& file) {
    const std::string at = node.path();
    if (!t.is_object()) {
        problem(file, at,
                "transform: expected {\"position\": ..., \"rotation\": ..., \"scale\": ...}, got " +
                    shown(t));
        return;
    }
    for (auto it = t.begin(); it != t.end(); ++it) {
        const std::string& key = it.key();
        // The try sits inside the loop so that a bad position doesn't hide a bad scale.
        try {
            if (key == "position") {
                readValue(node.position, *it);
            } else if (key == "rotation") {
                // Files give the rotation as three angles in degrees. If reading them throws, the
                // assignment below isn't reached and the node keeps its earlier rotation.
                glm::vec3 degrees;
                readValue(degrees, *it);
                node.rotation = quatFromEuler(degrees);
            } else if (key == "scale") {
                readValue(node.scale, *it);
            } else {
                problem(file, at, "transform." + key + ": unknown key");
            }
        } catch (const FieldError& e) {
            problem(file, at, "transform." + key + ": " + e.what());
        }
    }
}

// Appends to the components the node already has, so it serves an object's own list as well as
// addComponents. `scope` is that of the file holding the list, and the fields keep it for their
// references.
void SceneBuilder::planComponents(PlanNode& node, const Json& list, int scope) {
    const std::string& file = scopes_[scope]->file;
    const std::string at = node.path();
    if (!list.is_array()) {
        problem(file, at, "components: expected a list, got " + shown(list));
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const std::string where = fmt::format("components[{}]", i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            problem(file, at,
                    where + ": expected {\"type\": \"TypeName\", \"fields\": { ... }}, got " + shown(c));
            continue;
        }
        const std::string typeName = c["type"].get<std::string>();
        ComponentPlan plan;
        plan.type = manager_.engine().registry.find(typeName);
        // Without a type there is nothing to check the fields against, so the whole component is
        // skipped.
        if (!plan.type) {
            problem(file, at, typeName + ": unknown component type");
            continue;
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "enabled") {
                try {
                    readValue(plan.enabled, *it);
                } catch (const FieldError& e) {
                    problem(file, at, typeName + ".enabled: " + e.what());
                }
            } else if (key == "fields") {
                if (!it->is_object()) {
                    problem(file, at, typeName + ": fields: expected an object, got " + shown(*it));
                    continue;
                }
                for (auto f = it->begin(); f != it->end(); ++f)
                    mergeField(plan, f.key(), *f, scope, at);
            } else {
                problem(file, at, fmt::format("{}: {}: unknown key", typeName, key));
            }
        }
        node.components.push_back(std::move(plan));
    }
}

void SceneBuilder::planChildren(PlanNode& node, const Json& list, int scope) {
    if (!list.is_array()) {
        problem(scopes_[scope]->file, node.path(), "children: expected a list, got " + shown(list));
        return;
    }
    // The child gets its parent pointer while being planned and joins the list afterwards. Moving
    // the unique_ptr leaves the node where it is, so pointers to it from ids and grandchildren
    // stay valid.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (auto child = planObject(list[i], scope, &node, fmt::format("children[{}]", i), nullptr))
            node.children.push_back(std::move(child));
}

// Sets one planned field. With a speed of 5 in the prefab and 8 in an override, just the 8 is
// left, together with the overriding file's scope. Lists and objects are replaced as a whole too,
// not merged entry by entry.
void SceneBuilder::mergeField(ComponentPlan& c, const std::string& name, const Json& value, int scope,
                              const std::string& at) {
    // Keeps the recursion bounded for functions that later walk the value, such as locate.
    if (jsonDepth(value) > maxValueDepth) {
        problem(
            scopes_[scope]->file, at,
            fmt::format("{}.{}: the value nests deeper than {} levels", c.type->name, name, maxValueDepth));
        return;
    }
    // A later value (an override) replaces the earlier one whole, so each field is read exactly once.
    auto& fields = c.fields;
    fields.erase(
        std::remove_if(fields.begin(), fields.end(), [&](const FieldValue& f) { return f.name == name; }),
        fields.end());
    FieldValue f;
    f.name = name;
    f.scope = scope;
    f.holder = Json::object();
    // A copy, because the source may be gone by build time: planScene's JSON is a local variable,
    // and so is the one-key object planInclude makes.
    f.holder[name] = value;
    fields.push_back(std::move(f));
}

// Lists the nodes depth first in file order, using a stack instead of recursion. Pushing in
// reverse makes the first one pop first: roots A (with child B) and C start as C, A; A pops and
// pushes B, giving A, B, C. buildNode and checkPlacement both rely on a parent coming before its
// children.
void SceneBuilder::finishPlan() {
    order_.clear();
    std::vector<PlanNode*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        PlanNode* n = stack.back();
        stack.pop_back();
        order_.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    checkPlacement();
}

void SceneBuilder::checkPlacement() {
    // Each local value is a finite float, but a chain of them can still carry an object's world position or
    // scale beyond what a float holds (ten parents scaled by 1e5): worked out in double, such an object is
    // refused rather than built at infinity.
    struct World {
        glm::dvec3 position{0.0};
        glm::dquat rotation{1.0, 0.0, 0.0, 0.0};
        glm::dvec3 scale{1.0};
        bool refused = false;
    };
    std::unordered_map<const PlanNode*, World> world;
    world.reserve(order_.size());
    const double limit = static_cast<double>(std::numeric_limits<float>::max());
    const auto fits = [limit](const glm::dvec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= limit &&
               std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
    };
    for (const PlanNode* n : order_) {
        World w;
        // The parent's entry is already filled in, because order_ puts parents first.
        const World* up = n->parent ? &world[n->parent] : nullptr;
        if (up && up->refused) {
            world[n].refused = true; // said once, at the ancestor
            continue;
        }
        const glm::dvec3 local(n->position);
        // The parent's scale comes first, then its rotation, then its position. A parent at (10,
        // 0, 0) with scale 2 and no rotation puts a child at local (3, 0, 0) at 10 + 2 x 3 = 16 on
        // x.
        w.position = up ? up->position + up->rotation * (up->scale * local) : local;
        w.rotation = up ? up->rotation * glm::dquat(n->rotation) : glm::dquat(n->rotation);
        // Scales multiply axis by axis. At 1e5 per level, seven levels give 1e35, which a float
        // still holds; the eighth gives 1e40 and is refused.
        w.scale = up ? up->scale * glm::dvec3(n->scale) : glm::dvec3(n->scale);
        const char* what = !fits(w.position) ? "position" : !fits(w.scale) ? "scale" : nullptr;
        if (what) {
            w.refused = true;
            problem(
                scopes_[n->scope]->file, n->path(),
                fmt::format("transform: its world {} does not fit a float (its parents' scales and positions "
                            "carry it beyond {:g})",
                            what, limit));
        }
        // Stored for a refused node as well, so its descendants see the flag and stay silent.
        world[n] = w;
    }
}

// ---- Build ----

bool SceneBuilder::buildSome(std::size_t budget) {
    // A budget of 0 counts as 1, so a caller looping until the scene is built makes progress at
    // each call. The end is capped at the list's size: with 10 nodes, 8 done and a budget of 5,
    // two are built.
    const std::size_t end = std::min(order_.size(), next_ + std::max<std::size_t>(budget, 1));
    for (; next_ < end; ++next_)
        buildNode(*order_[next_]);
    return built();
}

// Creates the object, then its components, then reads their fields. A bad field is reported and
// the rest goes on, so one call can turn up several problems.
void SceneBuilder::buildNode(PlanNode& node) {
    // The parent's `built` is already set, because order_ puts it earlier.
    SceneObject& o = target_.createObject(node.name, node.parent ? node.parent->built : nullptr);
    node.built = &o;
    if (!node.parent) builtRoots_.push_back(&o);
    o.tag = node.tag;
    o.layer = node.layer;
    o.transform.setLocalPosition(node.position);
    o.transform.setLocalRotation(node.rotation);
    o.transform.setLocalScale(node.scale);
    if (!node.active) o.setActive(false);

    Reader reader(*this);
    reader.holder = &o;
    for (ComponentPlan& c : node.components) {
        Behaviour& b = o.add(*c.type);
        if (!c.enabled) b.setEnabled(false);
        for (FieldValue& f : c.fields) {
            // Set per field, not per component: one component can mix values from the prefab with
            // values from the file that overrides it, and their references start from different
            // places.
            reader.scope = f.scope;
            reader.type = c.type->name;
            reader.field = f.name;
            // The address of the value stored in the plan, not of a copy, since locate later looks
            // for a reference inside it by address.
            reader.fieldValue = &*f.holder.find(f.name);
            const std::string& file = scopes_[f.scope]->file;
            try {
                // Fields are read one at a time, so an error in one doesn't stop the others and is
                // reported against the file that wrote that value.
                readDescribedFields([&b](Describer& d) { b.describe(d); }, f.holder, reader);
            } catch (const FieldError& e) {
                problem(file, o.path(), c.type->name + e.what());
            } catch (const std::exception& e) {
                // Errors of other kinds may not say which field they concern, so the field's name
                // is added here.
                problem(file, o.path(), fmt::format("{}.{}: {}", c.type->name, f.name, e.what()));
            }
        }
    }
}

// ---- Resolve ----

SceneObject* SceneBuilder::findTarget(const PendingRef& ref, std::string& why) {
    const Scope& scope = *scopes_[ref.scope];
    const std::string& p = ref.path;
    SceneObject* found = nullptr;
    if (p.front() == '/') {
        // No root means the reference was written in a scene file, so the path is looked up in the
        // whole target scene.
        if (!scope.root) {
            found = target_.findByPath(p);
        } else {
            // In a prefab, "/Root/Child" starts at the prefab's root under the name its own file gives it.
            const std::size_t slash = p.find('/', 1);
            const std::string first = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            // Compared with the name in the prefab's file, not the current one: a Car included as
            // "Taxi" is still reached by "/Car/Wheel" from inside, while "/Taxi/Wheel" is refused
            // there.
            if (first != scope.rootName) {
                why = fmt::format("no object at \"{}\" (paths in this prefab start at its root, \"/{}\")", p,
                                  scope.rootName);
                return nullptr;
            }
            // For "/Car" alone the rest is empty, and walk gives back the root itself.
            found =
                walk(scope.root->built,
                     slash == std::string::npos ? std::string_view{} : std::string_view(p).substr(slash + 1));
        }
        if (!found) why = fmt::format("no object at \"{}\"", p);
    } else if (p.front() == '#') {
        const std::size_t slash = p.find('/');
        // "#door/Handle" has its slash at 5, so the id is the 4 characters from 1, "door", and
        // walk goes on with "Handle".
        const std::string id = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        auto it = scope.ids.find(id);
        if (it == scope.ids.end()) {
            why = fmt::format("no object has the id \"{}\" in this file", id);
            return nullptr;
        }
        found = walk(it->second->built,
                     slash == std::string::npos ? std::string_view{} : std::string_view(p).substr(slash + 1));
        if (!found) why = fmt::format("no object at \"{}\"", p);
    } else {
        // Relative paths start at the object holding the component, whichever file wrote them, so
        // an override's "./Child" is looked up below the overridden object.
        found = walk(ref.holder, p);
        if (!found) why = fmt::format("no object at \"{}\" from {}", p, ref.holder->path());
    }
    return found;
}

// Call once all objects are built. A reference that fails is reported and the next one is tried.
void SceneBuilder::resolveReferences() {
    for (const auto& ref : refs_) {
        std::string why;
        SceneObject* o = nullptr;
        Behaviour* named = nullptr;
        if (!ref->prefab.empty()) {
            std::vector<std::string> inner;
            o = manager_.templateFor(ref->prefab, inner);
            // These lines come finished from loading the template, so they are added as they are,
            // with the same check for repeats.
            for (std::string& line : inner)
                if (seen_.insert(line).second) problems_.push_back(std::move(line));
            if (!o)
                why =
                    fmt::format("the template {} did not load", manager_.content().displayName(ref->prefab));
        } else {
            o = findTarget(*ref, why);
        }
        if (o && !ref->component.empty()) {
            // Takes the first component whose type name matches exactly.
            for (const auto& b : o->behaviours())
                if (b->typeName() == ref->component) {
                    named = b.get();
                    break;
                }
            if (!named) why = fmt::format("{} has no {}", o->path(), ref->component);
        }
        // `assign` is reached just when no reason has been noted, so `o` isn't null here.
        if (why.empty() && !ref->assign(o, named))
            why = named ? fmt::format("the {} on {} is not of the kind this field takes", ref->component,
                                      o->path())
                        : fmt::format("{} has no component of the kind this field takes", o->path());
        if (!why.empty()) {
            std::string where;
            // Adds the place inside the field's value: a failure in the second entry of a list
            // field "wheels" is shown as "wheels[1]", and a reference that is the whole value adds
            // nothing.
            locate(*ref->fieldValue, ref->value, where);
            problem(scopes_[ref->scope]->file, ref->holder->path(),
                    fmt::format("{}.{}{}: {}", ref->type, ref->field, where, why));
        }
    }
    // Drops the pointers into the plan; a second call then finds nothing to do.
    refs_.clear();
}
