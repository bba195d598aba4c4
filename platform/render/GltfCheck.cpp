/*
 * Reads a glTF mesh file through the content reader and accepts it only when its references, byte
 * ranges and numbers hold together. readGltfModel loads the bytes, lets tinygltf parse them with
 * file callbacks bound to the content reader, then passes the model to checkGltfModel. The checks
 * build on each other: views are held against buffers, accessors against views, primitives against
 * accessors, and only then are stored values read. The first problem found stops the work and is
 * described in the caller's string.
 */
#include "platform/render/GltfCheck.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <fmt/format.h>

#include "platform/core/ContentReader.h"

namespace {
// Handed to tinygltf as an untyped pointer and cast back in the callbacks. It has to outlive the
// loader's work, as does the content reader it points to.
struct ContentFs {
    const ContentReader* content;
    std::string folder; // of the file being read, with a trailing '/' (or empty)
};

bool fsExists(const std::string& path, void* user) {
    const auto* fs = static_cast<const ContentFs*>(user);
    return fs->content->exists(path);
}
// Paths come back unchanged, so no home folder or environment variable is filled in.
std::string fsExpand(const std::string& path, void*) {
    return path;
}
// Serves the other files a mesh file names, such as its buffers. The path test comes first, so a
// path outside the content is never opened; why is then still empty and the general message is
// used.
bool fsRead(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto* fs = static_cast<const ContentFs*>(user);
    std::string bytes, why;
    if (!ContentReader::isContentPath(path) || !fs->content->readText(path, bytes, why)) {
        if (err) *err += why.empty() ? "cannot read " + path : why;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}
// Refuses every write, as loading a model needs none.
bool fsWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}
/** Pictures inside a mesh file are never drawn, so they are not decoded either (nor their size trusted). */
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Success has to be reported here, since tinygltf takes false as a failed load of the whole
    // model.
    return true;
}

/** The byte of element `i` of an accessor that checkAccessors passed. */
const unsigned char* elementAt(const tinygltf::Model& model, const tinygltf::Accessor& a, std::size_t i) {
    // Needs an accessor that has a buffer view, because the index is used unchecked. Callers test
    // for bufferView < 0 first.
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::size_t element =
        static_cast<std::size_t>(
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType))) *
        static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)));
    // A stride of 0 means the elements are packed: three floats then step by 12 bytes.
    // checkAccessors uses the same rule, and the two must stay alike.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    return model.buffers[static_cast<std::size_t>(view.buffer)].data.data() + view.byteOffset + a.byteOffset +
           i * stride;
}
/** A reference from `what` to element `index` of a list of `count` `kind`; -1 allowed when `optional`. */
bool refersWithin(int index, std::size_t count, bool optional, const std::string& what, const char* kind,
                  std::string& why) {
    // Only -1 stands for "no reference"; -2 is refused even when the reference is optional.
    if (index == -1 && optional) return true;
    // The sign is tested before the cast, which would turn a negative index into a huge one. With
    // a count of 3, indices 0 to 2 pass.
    if (index >= 0 && static_cast<std::size_t>(index) < count) return true;
    why = fmt::format("{} {} is out of range ({} {})", what, index, count, kind);
    return false;
}

// An empty list passes, so a node that leaves out its matrix or rotation is accepted.
bool allFinite(const std::vector<double>& values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

/** `offset + length <= size`, without the sum overflowing. */
bool fitsIn(std::size_t offset, std::size_t length, std::size_t size) {
    // The first test keeps size - offset from wrapping below zero. For size 12 and offset 8, a
    // length of 4 passes and 5 does not.
    return offset <= size && length <= size - offset;
}

// Runs first: once it passes, each view names an existing buffer and lies wholly inside it, so
// later checks need only compare accessors with their view.
bool checkViews(const tinygltf::Model& model, std::string& why) {
    for (std::size_t i = 0; i < model.bufferViews.size(); ++i) {
        const tinygltf::BufferView& v = model.bufferViews[i];
        const std::string what = fmt::format("bufferViews[{}]", i);
        if (!refersWithin(v.buffer, model.buffers.size(), false, what + ".buffer", "buffers", why))
            return false;
        const std::size_t size = model.buffers[static_cast<std::size_t>(v.buffer)].data.size();
        if (!fitsIn(v.byteOffset, v.byteLength, size)) {
            why = fmt::format("{}: byteOffset {} and byteLength {} reach past its buffer of {} bytes", what,
                              v.byteOffset, v.byteLength, size);
            return false;
        }
        // Zero is let through because it means packed elements, not a step of nothing.
        if (v.byteStride != 0 && (v.byteStride < 4 || v.byteStride > 252 || v.byteStride % 4 != 0)) {
            why = fmt::format("{}.byteStride {} is not a multiple of 4 from 4 to 252", what, v.byteStride);
            return false;
        }
    }
    return true;
}

// Afterwards, the elements of an accessor with a view can be read through elementAt without
// leaving the buffer.
bool checkAccessors(const tinygltf::Model& model, std::string& why) {
    for (std::size_t i = 0; i < model.accessors.size(); ++i) {
        const tinygltf::Accessor& a = model.accessors[i];
        const std::string what = fmt::format("accessors[{}]", i);
        if (!refersWithin(a.bufferView, model.bufferViews.size(), true, what + ".bufferView", "buffer views",
                          why))
            return false;
        const int componentSize =
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        // tinygltf answers -1 for a type it does not know, so both sizes are tested while still
        // signed, before the casts below.
        if (componentSize < 1) {
            why = fmt::format("{}.componentType {} is not a glTF component type", what, a.componentType);
            return false;
        }
        if (components < 1) {
            why = fmt::format("{}.type {} is not a glTF element type", what, a.type);
            return false;
        }
        // Nothing is stored in a view for these, so there is no range to test. The type checks
        // above still apply to them.
        if (a.bufferView < 0 || a.count == 0) continue; // all zeros (or sparse, which is not read)
        const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(a.bufferView)];
        const std::size_t element =
            static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(components);
        const std::size_t stride = view.byteStride ? view.byteStride : element;
        // A stride shorter than the element would make neighbours overlap.
        if (view.byteStride && view.byteStride < element) {
            why = fmt::format("{}: elements of {} bytes in a view whose stride is {}", what, element,
                              view.byteStride);
            return false;
        }
        // The last element ends at byteOffset + (count - 1) * stride + element, inside the view.
        const std::size_t room = view.byteLength;
        // Dividing avoids the overflow that count * stride could cause. Elements of 12 bytes at
        // stride 16 in a view of 44 bytes give (44 - 12) / 16 = 2, so 3 elements fit and a fourth
        // does not; the last needs no padding after it. fitsIn must come first, or the subtraction
        // could wrap. The count is at least 1 here, so count - 1 cannot wrap either.
        const bool fits =
            fitsIn(a.byteOffset, element, room) && (a.count - 1) <= (room - a.byteOffset - element) / stride;
        if (!fits) {
            why = fmt::format("{}: {} elements from byteOffset {} reach past its buffer view of {} bytes",
                              what, a.count, a.byteOffset, room);
            return false;
        }
    }
    return true;
}

// Tests references and index types only. The numbers behind them are read later, by checkValues,
// which uses these indices without testing them again.
bool checkMeshes(const tinygltf::Model& model, std::string& why) {
    for (std::size_t m = 0; m < model.meshes.size(); ++m)
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
            const tinygltf::Primitive& prim = model.meshes[m].primitives[p];
            const std::string what = fmt::format("meshes[{}].primitives[{}]", m, p);
            for (const auto& [name, index] : prim.attributes)
                if (!refersWithin(index, model.accessors.size(), false,
                                  fmt::format("{}.attributes.{}", what, name), "accessors", why))
                    return false;
            // Both are optional: a primitive may have no index list and no material.
            if (!refersWithin(prim.indices, model.accessors.size(), true, what + ".indices", "accessors",
                              why) ||
                !refersWithin(prim.material, model.materials.size(), true, what + ".material", "materials",
                              why))
                return false;
            if (prim.indices >= 0) {
                const tinygltf::Accessor& ia = model.accessors[static_cast<std::size_t>(prim.indices)];
                // Signed and floating types are refused, which leaves checkValues with widths of
                // 1, 2 or 4 bytes to decode.
                const bool unsignedInt = ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                         ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                                         ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
                if (!unsignedInt || ia.type != TINYGLTF_TYPE_SCALAR) {
                    why = fmt::format(
                        "{}.indices: accessor {} does not hold unsigned integers, one to an element", what,
                        prim.indices);
                    return false;
                }
            }
        }
    return true;
}

/** Positions are finite numbers and every index names a vertex of its primitive. */
bool checkValues(const tinygltf::Model& model, std::string& why) {
    // Relies on checkViews, checkAccessors and checkMeshes having passed, since accessors are
    // looked up and bytes read here without range tests.
    for (std::size_t m = 0; m < model.meshes.size(); ++m)
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p) {
            const tinygltf::Primitive& prim = model.meshes[m].primitives[p];
            const auto pos = prim.attributes.find("POSITION");
            // The POSITION accessor supplies the vertex count that indices are compared with, so a
            // primitive without one is passed over whole.
            if (pos == prim.attributes.end()) continue;
            const tinygltf::Accessor& pa = model.accessors[static_cast<std::size_t>(pos->second)];
            const std::string what = fmt::format("meshes[{}].primitives[{}]", m, p);
            // Only stored floats can be NaN or infinite; integer positions and those without a
            // view have nothing to test.
            if (pa.bufferView >= 0 && pa.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
                const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(pa.type));
                for (std::size_t i = 0; i < pa.count; ++i)
                    for (int c = 0; c < components; ++c) {
                        float v;
                        // Copied rather than read through a float pointer, because the bytes in
                        // the buffer need not be aligned for a float.
                        std::memcpy(&v, elementAt(model, pa, i) + 4 * c, 4);
                        if (!std::isfinite(v)) {
                            why = fmt::format("{}: POSITION {} is not a finite number", what, i);
                            return false;
                        }
                    }
            }
            if (prim.indices < 0) continue;
            const tinygltf::Accessor& ia = model.accessors[static_cast<std::size_t>(prim.indices)];
            // Without a view there are no stored indices to read.
            if (ia.bufferView < 0) continue;
            const int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(ia.componentType));
            for (std::size_t i = 0; i < ia.count; ++i) {
                const unsigned char* q = elementAt(model, ia, i);
                std::uint32_t v = 0;
                // Each width is widened to 32 bits so that one comparison serves all three.
                if (size == 1) {
                    v = *q;
                } else if (size == 2) {
                    std::uint16_t s16;
                    std::memcpy(&s16, q, 2);
                    v = s16;
                } else {
                    std::memcpy(&v, q, 4);
                }
                // Indices count from 0, so with 24 vertices 23 is the last that passes.
                if (v >= pa.count) {
                    why = fmt::format("{}: index {} names vertex {} of {}", what, i, v, pa.count);
                    return false;
                }
            }
        }
    return true;
}

// Covers what places the meshes: nodes, scenes and the default scene, and also the base colours of
// materials. It tests list bounds and finite numbers and does not follow the node tree.
bool checkNodes(const tinygltf::Model& model, std::string& why) {
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const tinygltf::Node& n = model.nodes[i];
        const std::string what = fmt::format("nodes[{}]", i);
        if (!refersWithin(n.mesh, model.meshes.size(), true, what + ".mesh", "meshes", why)) return false;
        // Unlike the mesh, a child entry is never optional, so -1 is refused here.
        for (int child : n.children)
            if (!refersWithin(child, model.nodes.size(), false, what + ".children", "nodes", why))
                return false;
        if (!allFinite(n.matrix) || !allFinite(n.translation) || !allFinite(n.rotation) ||
            !allFinite(n.scale)) {
            why = what + ": a transform that is not a finite number";
            return false;
        }
    }
    for (std::size_t s = 0; s < model.scenes.size(); ++s)
        for (int node : model.scenes[s].nodes)
            if (!refersWithin(node, model.nodes.size(), false, fmt::format("scenes[{}].nodes", s), "nodes",
                              why))
                return false;
    // The default scene may be left out as -1, and is not looked at when the file has no scenes.
    if (!model.scenes.empty() &&
        !refersWithin(model.defaultScene, model.scenes.size(), true, "scene", "scenes", why))
        return false;
    for (std::size_t i = 0; i < model.materials.size(); ++i)
        if (!allFinite(model.materials[i].pbrMetallicRoughness.baseColorFactor)) {
            why = fmt::format("materials[{}]: a base colour that is not a finite number", i);
            return false;
        }
    return true;
}
} // namespace

// The order matters because && stops at the first failure: checkValues reads raw bytes and must
// come after the checks of views, accessors and meshes. The string then describes that first
// failure alone.
bool checkGltfModel(const tinygltf::Model& model, std::string& why) {
    return checkViews(model, why) && checkAccessors(model, why) && checkMeshes(model, why) &&
           checkNodes(model, why) && checkValues(model, why);
}

// Use the model only after true. On false it may be untouched, partly filled or complete but
// rejected, depending on the step that failed.
bool readGltfModel(const ContentReader& content, const std::string& relative, tinygltf::Model& model,
                   std::string& error) {
    std::string bytes;
    if (!content.readText(relative, bytes, error)) return false;
    // Tested before parsing. The length is cast to unsigned in the loader calls, so the limit has
    // to stay within that type's range.
    if (bytes.size() > maxGltfFileBytes) {
        error = fmt::format("{}: {} bytes, more than a mesh file may hold ({})",
                            content.displayName(relative), bytes.size(), maxGltfFileBytes);
        return false;
    }
    ContentFs fs{&content, {}};
    // Names inside the file are relative to its folder: "models/boat/hull.gltf" gives
    // "models/boat", and a file at the top of the content leaves it empty.
    if (const std::size_t slash = relative.rfind('/'); slash != std::string::npos)
        fs.folder = relative.substr(0, slash);
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(tinygltf::FsCallbacks{fsExists, fsExpand, fsRead, fsWrite, &fs});
    loader.SetImageLoader(skipImage, nullptr);
    // Clears whatever the caller's model held, so that nothing from an earlier file mixes with
    // this one.
    model = tinygltf::Model{};
    std::string err, warn;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // The kind is decided by the first four bytes, not by the file name: binary glTF opens with
    // this mark, and all else is parsed as JSON text. The length test keeps memcmp inside a
    // shorter file.
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    bool ok = false;
    try {
        // tinygltf follows some references of a broken file with bounds-checked reads, which throw.
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data,
                                                  static_cast<unsigned>(bytes.size()), fs.folder)
                    : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                                 static_cast<unsigned>(bytes.size()), fs.folder);
    } catch (const std::exception& e) {
        // An exception leaves the loop of checks unentered: it is turned into an ordinary failure,
        // and its text replaces what the loader had written.
        ok = false;
        err = e.what();
    }
    if (!ok) {
        // Falls back to the warnings when the loader failed without an error text.
        error = fmt::format("{}: not a glTF 2.0 file: {}", content.displayName(relative),
                            err.empty() ? warn : err);
        return false;
    }
    std::string why;
    // A file that parses can still point outside its own lists and buffers, so the model is
    // checked before the caller gets it.
    if (!checkGltfModel(model, why)) {
        error = fmt::format("{}: {}", content.displayName(relative), why);
        return false;
    }
    return true;
}
