// GltfCheck: every index, offset and count of a parsed glTF model checked against what it points at, before
// any of it is followed. tinygltf parses the file but leaves the references as the file wrote them: a node's
// mesh, an accessor's buffer view, a view's offset into its buffer may point anywhere.
//
//     std::string why;
//     if (!checkGltfModel(model, why)) fail(file + ": " + why);   // "accessors[2].bufferView 7 is out of
//     range (3 buffer views)"
//
// What passes: every reference is -1 (absent, where the format allows it) or names an element that exists;
// every buffer view lies inside its buffer and every accessor inside its view (sums computed without
// overflow); component types and element types are ones the format defines, an index accessor holds
// unsigned integers, one to an element, each naming a vertex of its primitive; positions, node transforms
// and material colours are finite numbers.
#pragma once

#include <cstddef>
#include <string>
#include <tiny_gltf.h>

/** Largest mesh file read. */
inline constexpr std::size_t maxGltfFileBytes = std::size_t{256} << 20;
/** Most vertices and indices one mesh file may make, summed over every node that places a primitive. */
inline constexpr std::size_t maxGltfVertices = std::size_t{1} << 22;
inline constexpr std::size_t maxGltfIndices = std::size_t{3} << 22;
/** Most node visits (a node reached twice through the hierarchy counts twice) and the deepest hierarchy. */
inline constexpr std::size_t maxGltfNodeVisits = 1u << 16;
inline constexpr int maxGltfDepth = 64;

class ContentReader;

/** True when `model` can be walked without a reference leading outside it; otherwise false and why. */
bool checkGltfModel(const tinygltf::Model& model, std::string& why);
/** Reads and checks the file; false with "FILE: reason" in `error`. */
bool readGltfModel(const ContentReader& content, const std::string& relative, tinygltf::Model& model,
                   std::string& error);
