// MaterialLibrary: the named materials of content/materials.json, shared by every scene.
//
// The file maps a material name to its fields; it is read on first use, and each name always yields the same
// shared asset, so two renderers that name "RedMarker" share one material until one of them changes its own.
//
//     {"GreenMarker": {"colour": [0, 1, 0, 1]}, "Sea": {"colour": [0.1, 0.3, 0.6, 1], "texture": "sea"}}
//
//     MaterialHandle red = engine.service<MaterialLibrary>().find("RedMarker");   // nullptr when unknown
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/EngineService.h"
#include "platform/render/Material.h"

class MaterialLibrary : public EngineService {
public:
    explicit MaterialLibrary(Engine& engine);
    int order() const override { return ServiceOrder::assets; }

    /** The material named `name`, or nullptr when the library has none of that name. */
    MaterialHandle find(std::string_view name);
    /** Replaces the library with the materials of `text` (the file's format); false, with problem(), if bad.
     */
    bool loadFromText(const std::string& text, const std::string& where);
    /** What was wrong with the library file, or empty. */
    const std::string& problem();
    /** Path of the library file. */
    std::string path() const;

private:
    void ensureLoaded();

    bool loaded_ = false;
    std::string problem_;
    std::map<std::string, MaterialHandle, std::less<>> materials_;
};
