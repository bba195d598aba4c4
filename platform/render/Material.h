// Material: how a renderer's surface looks (colour, texture, draw order), as data.
//
// Materials are assets shared by every renderer that names them; a renderer that changes its material works
// on its own copy (Renderer::material()). Scene files name a material of the library content/materials.json
// by text, or give one inline as an object of its fields:
//
//     "material": "GreenMarker"
//     "material": {"colour": [1, 0, 0, 1], "texture": "sand", "renderQueue": 2002}
//
// `renderQueue` is the draw-order value: materials with larger values are drawn later (2000 is ordinary
// opaque geometry; from 3000 on, or with a colour alpha below 1, the surface is drawn see-through, after
// every opaque one, farthest first). `shader` picks how the surface is lit: "lit" (the default: sun,
// ambient, shadows and fog), "sea" (a water surface whose waves move) or "unlit" (its colour as it is).
// A texture NAME is the picture content/textures/NAME.png.
#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "platform/core/Describer.h"

struct Material {
    /** The library name it came from (copies keep it); empty for an inline material. */
    std::string name;
    glm::vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    /** Name of the texture image; empty for none. */
    std::string texture;
    int renderQueue = 2000;
    std::string shader = "lit";

    void describe(Describer& d);
};

using MaterialHandle = std::shared_ptr<Material>;

/** A material field: a library name or an inline object in files; copies share the asset. */
template <> struct FieldTraits<MaterialHandle> {
    static constexpr const char* kind = "material";
    static void read(MaterialHandle& v, const Json& j, FieldReader& r);
    static void write(const MaterialHandle& v, Json& out);
    static void copy(MaterialHandle& d, const MaterialHandle& s, const RefRemap&) { d = s; }
};
