// glTF 2.0 meshes: the file read and checked by readGltfModel (platform/render/GltfCheck.h), its triangle
// primitives placed by the node transforms.
#include "platform/gles3/MeshData.h"

#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "platform/core/ContentReader.h"
#include "platform/render/GltfCheck.h"

namespace {
/** What a walk over the nodes has made so far, against the limits of one file. */
struct Walk {
    // Counts visits rather than distinct nodes: a node listed by two parents counts twice. One
    // Walk is shared by all roots of a scene, so the limit holds for the whole file.
    std::size_t visits = 0;
};

/** Element `i` of an index accessor (checked to hold unsigned integers); false past its buffer. */
bool readIndex(const tinygltf::Model& model, const tinygltf::Accessor& acc, std::size_t i,
               std::uint32_t& out) {
    if (acc.bufferView < 0) return false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(acc.bufferView)];
    const tinygltf::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
    const auto size = static_cast<std::size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc.componentType)));
    // A byteStride of 0 means tightly packed, so the step is the element's own size. With 2-byte
    // indices, a view offset of 100 and an accessor offset of 8, element 5 starts at byte 118.
    const std::size_t stride = view.byteStride ? view.byteStride : size;
    const std::size_t at = view.byteOffset + acc.byteOffset + i * stride;
    // `at` is compared with the buffer size first, so the subtraction after it cannot wrap. In a
    // buffer of 120 bytes a 2-byte index at 118 just fits, and one at 119 is refused. An unknown
    // component type gives -1, which becomes a huge size_t and fails the `size > 4` test.
    if (size < 1 || size > 4 || at > buffer.data.size() || size > buffer.data.size() - at) return false;
    const unsigned char* p = buffer.data.data() + at;
    switch (size) {
    case 1:
        out = *p;
        return true;
    case 2: {
        std::uint16_t v;
        // Copied with memcpy because the file's offsets need not be aligned for the type.
        std::memcpy(&v, p, 2);
        out = v;
        return true;
    }
    case 4:
        std::memcpy(&out, p, 4);
        return true;
    default:
        return false;
    }
}

/** Element `i` of an accessor as up to four floats (normalised integers become 0..1). */
bool readElement(const tinygltf::Model& model, const tinygltf::Accessor& acc, std::size_t i, float out[4]) {
    if (acc.bufferView < 0) return false;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(acc.bufferView)];
    const tinygltf::Buffer& buffer = model.buffers[static_cast<std::size_t>(view.buffer)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(acc.type));
    const int componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(acc.componentType));
    // Turns away unknown types (-1) and the larger matrices, which would not fit in the caller's
    // four floats.
    if (components < 1 || components > 4 || componentSize < 1) return false;
    const std::size_t stride =
        view.byteStride ? view.byteStride : static_cast<std::size_t>(components * componentSize);
    const std::size_t at = view.byteOffset + acc.byteOffset + i * stride;
    const auto element = static_cast<std::size_t>(components * componentSize);
    if (at > buffer.data.size() || element > buffer.data.size() - at) return false;
    const unsigned char* p = buffer.data.data() + at;
    // Only the components the accessor has are written, so the caller's defaults stay in the rest:
    // an RGB colour keeps the alpha of 1 that addPrimitive put there.
    for (int c = 0; c < components; ++c) {
        const unsigned char* q = p + c * componentSize;
        switch (acc.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            std::memcpy(&out[c], q, 4);
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            out[c] = acc.normalized ? *q / 255.0f : *q;
            break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t v;
            std::memcpy(&v, q, 2);
            out[c] = acc.normalized ? v / 65535.0f : v;
            break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t v;
            std::memcpy(&v, q, 4);
            out[c] = static_cast<float>(v);
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The node's transform relative to its parent. A full matrix wins over separate translation,
// rotation and scale; a node with none of them gives the identity. Both glTF and glm store
// matrices column by column, so the 16 numbers are copied in order.
glm::mat4 nodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, hence index
    // 3 in front.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    // Multiplied on last, so a point is scaled first, then rotated, then moved: with scale 2 and
    // translation (1, 0, 0), the point (1, 0, 0) lands at (3, 0, 0).
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// Appends one primitive to `out`, with its vertices already moved by `world`. A primitive that is
// skipped still returns true; false means the whole file is refused. `out` may then be partly
// filled, and loadGltfMesh empties it.
bool addPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const glm::mat4& world,
                  MeshData& out, std::string& error) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true; // lines and points are skipped
    const auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) return true;
    const tinygltf::Accessor& pa = model.accessors[static_cast<std::size_t>(pos->second)];
    const auto accessorOf = [&](const char* name) -> const tinygltf::Accessor* {
        const auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? nullptr : &model.accessors[static_cast<std::size_t>(it->second)];
    };
    const tinygltf::Accessor* na = accessorOf("NORMAL");
    const tinygltf::Accessor* ca = accessorOf("COLOR_0");
    const tinygltf::Accessor* ta = accessorOf("TEXCOORD_0");
    glm::vec4 base(1.0f);
    if (prim.material >= 0) {
        const auto& f =
            model.materials[static_cast<std::size_t>(prim.material)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) base = glm::vec4(f[0], f[1], f[2], f[3]);
    }
    // The inverse transpose keeps normals at right angles to the surface under uneven scale. With
    // scale (2, 1, 1) the tangent (1, 1, 0) becomes (2, 1, 0) and the normal (1, -1, 0) becomes
    // (0.5, -1, 0), still perpendicular. Its length changes, so it is normalised for each vertex
    // below.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    // The file's indices count from 0 within each primitive; adding `first` moves them to where
    // this primitive's vertices start in the merged mesh.
    const auto first = static_cast<std::uint32_t>(out.vertices.size());
    const std::size_t indexCount =
        prim.indices >= 0 ? model.accessors[static_cast<std::size_t>(prim.indices)].count : pa.count;
    // Tested before anything is appended, so the totals never pass the limits and these
    // subtractions cannot wrap.
    if (pa.count > maxGltfVertices - out.vertices.size() ||
        indexCount > maxGltfIndices - out.indices.size()) {
        error = fmt::format("more than {} vertices or {} indices in all", maxGltfVertices, maxGltfIndices);
        return false;
    }
    for (std::size_t i = 0; i < pa.count; ++i) {
        // What a vertex gets when an attribute is absent or cannot be read: white, and zero
        // texture coordinates. Only POSITION is required.
        float p[4] = {0, 0, 0, 1}, n[4] = {0, 0, 0, 0}, c[4] = {1, 1, 1, 1}, t[4] = {0, 0, 0, 0};
        if (!readElement(model, pa, i, p)) {
            error = "a POSITION accessor reaches past its buffer";
            return false;
        }
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            error = fmt::format("POSITION {} is not a finite number", i);
            return false;
        }
        MeshVertex v;
        v.position = glm::vec3(world * glm::vec4(p[0], p[1], p[2], 1.0f));
        if (na && readElement(model, *na, i, n))
            v.normal = glm::normalize(normalMatrix * glm::vec3(n[0], n[1], n[2]));
        if (ca) readElement(model, *ca, i, c);
        if (ta && readElement(model, *ta, i, t)) v.uv = {t[0], t[1]};
        // The vertex colour times the material's base colour, rounded to the nearest byte: 0.5
        // gives 127.5 + 0.5 = 128.
        for (int k = 0; k < 4; ++k)
            v.colour[k] = static_cast<std::uint8_t>(std::clamp(c[k] * base[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        out.vertices.push_back(v);
    }
    const std::size_t firstIndex = out.indices.size();
    if (prim.indices >= 0) {
        const tinygltf::Accessor& ia = model.accessors[static_cast<std::size_t>(prim.indices)];
        for (std::size_t i = 0; i < ia.count; ++i) {
            std::uint32_t v = 0;
            // Checked against this primitive's own count, so an index can reach neither past the
            // vertex array nor into another primitive's vertices.
            if (!readIndex(model, ia, i, v) || v >= pa.count) {
                error = fmt::format("index {} names vertex {} of {}", i, v, pa.count);
                return false;
            }
            out.indices.push_back(first + v);
        }
    } else {
        // Without an index accessor the vertices form triangles in order, three at a time.
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(pa.count); ++i)
            out.indices.push_back(first + i);
    }
    // Runs after the indices are in, since it needs whole triangles, and starts at `firstIndex` to
    // leave earlier primitives' normals alone. A vertex shared by several triangles keeps the
    // normal of the last; a triangle without area sets none.
    if (!na) // flat normals from the triangles
        for (std::size_t i = firstIndex; i + 2 < out.indices.size(); i += 3) {
            MeshVertex& a = out.vertices[out.indices[i]];
            MeshVertex& b = out.vertices[out.indices[i + 1]];
            MeshVertex& c = out.vertices[out.indices[i + 2]];
            const glm::vec3 nrm = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(nrm) > 0.0f) a.normal = b.normal = c.normal = glm::normalize(nrm);
        }
    return true;
}

// Walks the tree depth first, handing each child its parent's combined transform.
bool addNode(const tinygltf::Model& model, int index, const glm::mat4& parent, MeshData& out,
             std::string& error, int depth, Walk& walk) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.nodes.size()) return true;
    // The depth limit ends a cycle of nodes. The visit limit is for shared children: 20 levels
    // that each list the next node twice would mean about a million visits without being deep.
    if (depth > maxGltfDepth || ++walk.visits > maxGltfNodeVisits) {
        error = fmt::format("its node hierarchy is deeper than {} or visits more than {} nodes", maxGltfDepth,
                            maxGltfNodeVisits);
        return false;
    }
    const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
    const glm::mat4 world = parent * nodeMatrix(node);
    if (node.mesh >= 0)
        for (const tinygltf::Primitive& p : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            if (!addPrimitive(model, p, world, out, error)) return false;
    for (int child : node.children)
        if (!addNode(model, child, world, out, error, depth + 1, walk)) return false;
    return true;
}
} // namespace

bool loadGltfMesh(const ContentReader& content, const std::string& relative, MeshData& out,
                  std::string& error) {
    tinygltf::Model model;
    if (!readGltfModel(content, relative, model, error)) return false;
    // Cleared only once the file has been read, so a failed read leaves the caller's mesh as it
    // was.
    out = MeshData{};
    std::string why;
    Walk walk;
    // Only nodes reachable from one scene are drawn: the default one, or the first where the file
    // names none (-1).
    if (!model.scenes.empty()) {
        const tinygltf::Scene& scene =
            model.scenes[static_cast<std::size_t>(std::max(model.defaultScene, 0))];
        for (int n : scene.nodes)
            if (!addNode(model, n, glm::mat4(1.0f), out, why, 0, walk)) break;
    } else {
        // With no scene to place them, all meshes are taken once, untransformed. The `why.empty()`
        // test keeps later meshes from being added after a failure, as `break` leaves only the
        // inner loop.
        for (const tinygltf::Mesh& m : model.meshes)
            for (const tinygltf::Primitive& p : m.primitives)
                if (why.empty() && !addPrimitive(model, p, glm::mat4(1.0f), out, why)) break;
    }
    if (!why.empty()) {
        out = MeshData{};
        error = fmt::format("{}: {}", content.displayName(relative), why);
        return false;
    }
    // Reached, for example, by a file of only lines and points, whose primitives were skipped
    // without an error.
    if (out.indices.empty()) {
        error = fmt::format("{}: holds no triangles", content.displayName(relative));
        return false;
    }
    return true;
}
