// MeshRenderer: a renderer of one mesh: a primitive (box, sphere, cylinder, plane), a heightfield, or a mesh
// loaded by name. In scene files the kind is text:
//
//     {"type": "MeshRenderer", "mesh": "box", "size": [2, 1, 4], "material": "RedMarker", "castShadows":
//     false}
//     {"type": "MeshRenderer", "mesh": "heightfield", "meshName": "beach_tile_07", "material": "Sand"}
//
// `size` is the extent of a primitive in its own axes (a sphere uses x as its diameter, a cylinder x and y);
// `meshName` names the heightfield data or the loaded mesh.
#pragma once

#include <glm/vec3.hpp>
#include <string>

#include "platform/render/Renderer.h"

enum class MeshKind { Box, Sphere, Cylinder, Plane, Heightfield, Named };

/** The text of a mesh kind in files ("box", ...), and back; false for an unknown text. */
const char* meshKindName(MeshKind kind);
bool meshKindFromName(const std::string& text, MeshKind& out);

template <> struct FieldTraits<MeshKind> {
    static constexpr const char* kind = "mesh";
    static void read(MeshKind& v, const Json& j, FieldReader& r);
    static void write(const MeshKind& v, Json& out);
    static void copy(MeshKind& d, const MeshKind& s, const RefRemap&) { d = s; }
};

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Box;
    std::string meshName;
    glm::vec3 size{1.0f, 1.0f, 1.0f};

    void describe(Describer& d) override;
};
