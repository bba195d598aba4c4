// MeshData: a triangle mesh on the CPU side (positions, normals, vertex colours, texture coordinates and
// indices), as the primitives, the heightfields and the glTF files make it, before it goes to the GPU.
//
//     MeshData box = makeBox();                       // a unit box around the origin
//     MeshData ground = makeHeightfield(h, 3, 3, {100, 4, 100});
//     std::string why;
//     MeshData car;
//     if (!loadGltfMesh(engine.content(), "meshes/car.glb", car, why)) warn(why);
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class ContentReader;

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    std::uint8_t colour[4] = {255, 255, 255, 255};
    glm::vec2 uv{0.0f};
};
static_assert(sizeof(MeshVertex) == 36);

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    /** Centre and radius of a sphere around every vertex. */
    void bounds(glm::vec3& centre, float& radius) const;
};

/** A unit box from -0.5 to 0.5 on each axis. */
MeshData makeBox();
/** A sphere of diameter 1 around the origin. */
MeshData makeSphere(int segments = 24, int rings = 12);
/** A cylinder along Y: diameter 1, from y = -0.5 to 0.5. */
MeshData makeCylinder(int segments = 24);
/** A square of side 1 in the XZ plane facing up, split into `cells` x `cells` squares. */
MeshData makePlane(int cells = 1);
/** A square of side 1 in the XY plane around the origin, facing +Z (a sprite standing in the world). */
MeshData makeQuad();

/** The cells of a sea plane along each side: the waves' finest grid. */
constexpr int seaGridCells = 160;

/**
 * The sea's grid, laid around the camera by the sea's vertex shader: each vertex is a whole number of the
 * plane's cells (seaGridCells along a side) from the cell under the camera, with w = 0 (other meshes drawn
 * with the sea's shader have w = 1). Within 24 cells of that cell every cell is drawn, as on a plane of
 * seaGridCells x seaGridCells squares split along the same diagonal, in the same order; beyond, squares of
 * 2, then 4 (from 48 cells), then 8 (from 96 cells) cells a side, out to seaGridCells each way, so that the
 * grid covers the plane from anywhere on it (the shader clamps what lies beyond to its edges). Where a
 * ring meets a finer one, its squares take in the finer ring's middle vertex: no cracks between them.
 */
struct SeaGrid {
    struct Vertex {
        std::int16_t cells[4]; // x and z in cells from the camera's cell, 0, 0
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
};
SeaGrid makeSeaGrid();
/**
 * A grid of `columns` x `rows` samples (each a fraction 0..1 of size.y) from the origin along +X and +Z over
 * size.x and size.z, with smooth normals. Fewer than 2 x 2 samples make an empty mesh. Every sample is a
 * vertex; gentle ground is drawn with the triangles of every 2nd or 4th sample where no height moves by more
 * than 2 cm, its outer edges through every sample (a neighbouring field meets it without a crack).
 */
MeshData makeHeightfield(const std::vector<float>& heights, int columns, int rows, glm::vec3 size);

/**
 * Reads a glTF 2.0 file (.glb or .gltf, with its buffers) through the content reader: every triangle
 * primitive of the default scene's nodes, placed by the node transforms, with vertex colours times the
 * primitive's base colour. False with the reason in `error`.
 */
bool loadGltfMesh(const ContentReader& content, const std::string& relative, MeshData& out,
                  std::string& error);
