#include "platform/content/ContentFolder.h"
#include "platform/gles3/MeshData.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/common.hpp>
#include <gtest/gtest.h>

namespace {
// A content folder with one red triangle: meshes/Tri.gltf and its buffer meshes/tri.bin.
struct GltfMeshTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "shoreline_gltf_test";
    void SetUp() override {
        std::filesystem::create_directories(dir / "meshes");
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t indices[4] = {0, 1, 2, 0};
        std::ofstream bin(dir / "meshes/tri.bin", std::ios::binary);
        bin.write(reinterpret_cast<const char*>(positions), sizeof(positions));
        bin.write(reinterpret_cast<const char*>(indices), sizeof(indices));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "meshes" / name) << text;
    }
};

const char* kTriangle = R"({
  "asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0, "translation": [0, 2, 0]}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
  "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
  "buffers": [{"uri": "tri.bin", "byteLength": 44}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";
} // namespace

TEST_F(GltfMeshTest, ReadsNodesBuffersAndBaseColourThroughTheContentReader) {
    write("Tri.gltf", kTriangle);
    const ContentFolder content(dir.string());
    MeshData mesh;
    std::string why;
    ASSERT_TRUE(loadGltfMesh(content, "meshes/Tri.gltf", mesh, why)) << why;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.indices.size(), 3u);
    EXPECT_EQ(mesh.vertices[1].position, glm::vec3(1, 2, 0)) << "placed by the node's translation";
    EXPECT_EQ(mesh.vertices[0].colour[0], 255);
    EXPECT_EQ(mesh.vertices[0].colour[1], 0) << "the primitive's base colour";
    EXPECT_NEAR(mesh.vertices[2].normal.z, 1.0f, 1e-5f) << "flat normals when the file has none";
}

TEST_F(GltfMeshTest, RefusesBrokenFilesWithTheirName) {
    const struct {
        const char* file;
        std::string text;
        const char* says;
    } cases[] = {
        {"Bad.gltf", "{not json", "meshes/Bad.gltf: not a glTF"},
        {"NoBuffer.gltf",
         std::string(kTriangle).replace(std::string(kTriangle).find("tri.bin"), 7, "gone.bin"), "gone.bin"},
        {"Empty.gltf", R"({"asset": {"version": "2.0"}})", "no triangles"},
        {"Escape.gltf",
         std::string(kTriangle).replace(std::string(kTriangle).find("tri.bin"), 7, "../../x.bin"),
         "Escape.gltf"},
    };
    const ContentFolder content(dir.string());
    for (const auto& c : cases) {
        write(c.file, c.text);
        MeshData mesh;
        std::string why;
        EXPECT_FALSE(loadGltfMesh(content, std::string("meshes/") + c.file, mesh, why)) << c.file;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.file << ": " << why;
    }
    MeshData mesh;
    std::string why;
    EXPECT_FALSE(loadGltfMesh(content, "meshes/Missing.glb", mesh, why));
    EXPECT_FALSE(why.empty());
}

TEST(MeshData, PrimitivesAndHeightfieldsHaveTheDocumentedExtent) {
    const auto extent = [](const MeshData& m) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return std::make_pair(lo, hi);
    };
    EXPECT_EQ(extent(makeBox()), std::make_pair(glm::vec3(-0.5f), glm::vec3(0.5f)));
    const auto [clo, chi] = extent(makeCylinder());
    EXPECT_NEAR(chi.y - clo.y, 1.0f, 1e-5f);
    EXPECT_NEAR(chi.x - clo.x, 1.0f, 1e-5f);
    const MeshData field = makeHeightfield({0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 3, {100, 4, 50});
    EXPECT_EQ(field.vertices.size(), 9u);
    EXPECT_EQ(field.indices.size(), 2u * 2u * 6u);
    EXPECT_EQ(extent(field).second, glm::vec3(100, 4, 50));
    EXPECT_TRUE(makeHeightfield({0, 0, 0}, 3, 1, {1, 1, 1}).indices.empty()) << "fewer than 2 x 2 samples";
    EXPECT_TRUE(makeHeightfield({0, 0}, 2, 2, {1, 1, 1}).indices.empty()) << "too few heights for the grid";
}
