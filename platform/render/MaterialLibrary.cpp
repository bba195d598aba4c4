/*
 * Loads the named materials on first need and hands out shared handles to them. Both find and
 * problem go through ensureLoaded, which passes the file's text to loadFromText; a failed load
 * leaves an empty library and a problem text.
 */
#include "platform/render/MaterialLibrary.h"

#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

#include <nlohmann/json.hpp>

namespace {
// Inline materials in the library file need no references, so reading them needs no resolver.
class LibraryReader : public FieldReader {
public:
    explicit LibraryReader(Engine& engine) : engine_(engine) {}
    void deferRef(const Json&, const char*, std::function<bool(SceneObject*, Behaviour*)>) override {
        throw FieldError("a material cannot refer to scene objects");
    }
    Engine& engine() override { return engine_; }

private:
    Engine& engine_;
};
} // namespace

MaterialLibrary::MaterialLibrary(Engine& engine) : EngineService(engine) {}

std::string MaterialLibrary::path() const {
    return engine().content().displayName("materials.json");
}

void MaterialLibrary::ensureLoaded() {
    if (loaded_) return;
    // Set before reading, so that a missing or bad file is tried and warned about once.
    loaded_ = true;
    std::string text, error;
    if (!engine().content().readText("materials.json", text, error)) {
        problem_ = "cannot read " + path();
        engine().log.warning("materials: " + problem_);
        return;
    }
    if (!loadFromText(text, path())) engine().log.warning("materials: " + problem_);
}

bool MaterialLibrary::loadFromText(const std::string& text, const std::string& where) {
    // Text given directly counts as loaded, or the next find would replace it with the file.
    loaded_ = true;
    materials_.clear();
    problem_.clear();
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        problem_ = where + ": expected an object of named materials";
        return false;
    }
    LibraryReader reader(engine());
    // Filled aside: one bad material fails the whole load, and none of those read before it are
    // kept.
    std::map<std::string, MaterialHandle, std::less<>> made;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        auto m = std::make_shared<Material>();
        try {
            readDescribedFields([&m](Describer& d) { m->describe(d); }, it.value(), reader);
        } catch (const FieldError& e) {
            const std::string inner = e.what();
            // A message starting with a dot continues the material's name as a path; others are
            // set off by a colon.
            problem_ = where + ": " + it.key() + (inner.rfind('.', 0) == 0 ? "" : ": ") + inner;
            return false;
        }
        // Set after the fields are read, so the key wins over a "name" field.
        m->name = it.key();
        made.emplace(it.key(), std::move(m));
    }
    materials_ = std::move(made);
    return true;
}

MaterialHandle MaterialLibrary::find(std::string_view name) {
    ensureLoaded();
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

const std::string& MaterialLibrary::problem() {
    ensureLoaded();
    return problem_;
}
