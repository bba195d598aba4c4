/*
 * Describes a mesh renderer's fields after those of its base, and converts mesh kinds to and from
 * text through one table searched in both directions.
 */
#include "platform/render/MeshRenderer.h"

#include <nlohmann/json.hpp>

namespace {
struct KindName {
    MeshKind kind;
    const char* name;
};
// A new kind needs a row here, or it is written as "?", which cannot be read back; the error text
// in read lists the names separately.
constexpr KindName kKinds[] = {
    {MeshKind::Box, "box"},     {MeshKind::Sphere, "sphere"},           {MeshKind::Cylinder, "cylinder"},
    {MeshKind::Plane, "plane"}, {MeshKind::Heightfield, "heightfield"}, {MeshKind::Named, "named"}};
} // namespace

const char* meshKindName(MeshKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

// An unknown text leaves `out` as it was.
bool meshKindFromName(const std::string& text, MeshKind& out) {
    for (const KindName& k : kKinds)
        if (text == k.name) {
            out = k.kind;
            return true;
        }
    return false;
}

void FieldTraits<MeshKind>::read(MeshKind& v, const Json& j, FieldReader&) {
    if (!j.is_string() || !meshKindFromName(j.get<std::string>(), v))
        throw FieldError("expected one of box, sphere, cylinder, plane, heightfield, named, got " + j.dump());
}

void FieldTraits<MeshKind>::write(const MeshKind& v, Json& out) {
    out = meshKindName(v);
}

void MeshRenderer::describe(Describer& d) {
    Renderer::describe(d);
    d.field("mesh", mesh);
    d.field("meshName", meshName);
    d.field("size", size);
}
