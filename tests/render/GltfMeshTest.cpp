/*
 * Checks the glTF mesh loader and the generators of box, cylinder, heightfield and sea meshes. The
 * loader tests share a fixture that gives each test its own content folder with a small buffer
 * file; they write a .gltf or .glb beside it, load it through ContentFolder and look at the mesh
 * or at the text of the refusal. Broken files are mostly made by editing one known good triangle.
 * The heightfield and sea tests count how often each edge is used, which shows holes and
 * T-junctions without comparing against a stored mesh.
 */
#include "platform/content/ContentFolder.h"
#include "platform/gles3/MeshData.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <glm/common.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <unistd.h>

#include "tests/core/ChildProcess.h"

namespace {
// A content folder with one red triangle: meshes/Tri.gltf and its buffer meshes/tri.bin.
struct GltfMeshTest : ::testing::Test {
    // A folder of this test's own: ctest runs the cases of this suite side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("shoreline_gltf_test_" + std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Writes 44 bytes: 36 of positions (nine floats), then 8 of indices. The triangle needs three
    // indices, or 6 bytes; the fourth is padding that the index view in kTriangle leaves out. The
    // stream closes when SetUp returns, so the bytes are on disk before a test body loads them.
    void SetUp() override {
        std::filesystem::create_directories(dir / "meshes");
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t indices[4] = {0, 1, 2, 0};
        std::ofstream bin(dir / "meshes/tri.bin", std::ios::binary);
        bin.write(reinterpret_cast<const char*>(positions), sizeof(positions));
        bin.write(reinterpret_cast<const char*>(indices), sizeof(indices));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a load on the next line sees the whole text. An existing file of that name is
    // overwritten.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / "meshes" / name) << text;
    }
};

// The offsets and lengths here must agree with the bytes SetUp writes. Other tests edit this text
// by exact substring, spaces included, so reformatting it or putting an earlier match in front
// changes what they break.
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
    // Vertex 1 is (1, 0, 0) in the buffer, and the node adds (0, 2, 0).
    EXPECT_EQ(mesh.vertices[1].position, glm::vec3(1, 2, 0)) << "placed by the node's translation";
    EXPECT_EQ(mesh.vertices[0].colour[0], 255);
    EXPECT_EQ(mesh.vertices[0].colour[1], 0) << "the primitive's base colour";
    // The edges from vertex 0 are (1, 0, 0) and (0, 1, 0), whose cross product points along +z.
    EXPECT_NEAR(mesh.vertices[2].normal.z, 1.0f, 1e-5f) << "flat normals when the file has none";
}

TEST_F(GltfMeshTest, RefusesBrokenFilesWithTheirName) {
    // Each case pairs a file with a fragment its refusal must contain. "Escape.gltf" climbs two
    // levels from meshes/, which leads above the content folder, while "NoBuffer.gltf" stays
    // inside it and names a buffer that does not exist, so its refusal must name the buffer.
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
    // A file that does not exist must be refused with some reason; its wording is left open.
    MeshData mesh;
    std::string why;
    EXPECT_FALSE(loadGltfMesh(content, "meshes/Missing.glb", mesh, why));
    EXPECT_FALSE(why.empty());
}

TEST(MeshData, PrimitivesAndHeightfieldsHaveTheDocumentedExtent) {
    const auto extent = [](const MeshData& m) {
        // The bounds start inside out so that the first vertex replaces both. A mesh without
        // vertices would keep lo above hi and fail the comparisons below.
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
    // The middle one of the 3 x 3 samples is 1, which the size's 4 turns into a height of 4, so
    // the upper corner must be (100, 4, 50).
    const MeshData field = makeHeightfield({0, 0, 0, 0, 1, 0, 0, 0, 0}, 3, 3, {100, 4, 50});
    EXPECT_EQ(field.vertices.size(), 9u);
    // 2 x 2 squares of two triangles each make 24 indices, so this small field with its bump stays
    // on the full grid.
    EXPECT_EQ(field.indices.size(), 2u * 2u * 6u);
    EXPECT_EQ(extent(field).second, glm::vec3(100, 4, 50));
    // Three heights are the right number for 3 x 1, so it is the single row that has to be
    // rejected here, not the count.
    EXPECT_TRUE(makeHeightfield({0, 0, 0}, 3, 1, {1, 1, 1}).indices.empty()) << "fewer than 2 x 2 samples";
    EXPECT_TRUE(makeHeightfield({0, 0}, 2, 2, {1, 1, 1}).indices.empty()) << "too few heights for the grid";
}

namespace {
/** kTriangle with `from` replaced by `to` (the first occurrence, which must be there). */
std::string edited(const std::string& from, const std::string& to) {
    std::string text = kTriangle;
    const std::size_t at = text.find(from);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a miss the
    // text is returned unchanged, since replace() at npos would throw and end the test before its
    // other cases.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
} // namespace

// Gentle ground is drawn on a coarser grid. Whatever grid a field gets, it must stay closed (each inner edge
// shared by two triangles: no T-junction to see the sky through), keep every sample of its outer edges (so
// a neighbouring field meets it without a crack), and keep the heights: a bump taller than the tolerance
// keeps the full grid.
TEST(MeshData, HeightfieldsOnACoarserGridStayClosedAndKeepTheirEdges) {
    // 33 samples make 32 squares a side, so the full grid has 32 * 32 * 6 = 6144 indices.
    constexpr int n = 33;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        float (*height)(int x, int z); // metres
        bool coarser;
    };
    const Case cases[] = {
        {"flat", [](int, int) { return 0.0f; }, true},
        {"tilted", [](int x, int z) { return 0.3f * static_cast<float>(x) + 0.1f * static_cast<float>(z); },
         true},
        {"dunes",
         [](int x, int z) {
             // The samples lie 128 m / 32 = 4 m apart, so x * 4 is a distance in metres.
             return 1.5f * std::sin(static_cast<float>(x) * 4 / 37) *
                    std::cos(static_cast<float>(z) * 4 / 53);
         },
         true},
        {"bump", [](int x, int z) { return x == 17 && z == 13 ? 0.05f : 0.0f; }, false},
        {"ridges", [](int x, int z) { return static_cast<float>((x * 7 + z * 3) % 5) * 0.4f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> heights;
        // Row by row, with x running fastest: sample (x, z) is at z * n + x, the same numbering
        // the vertex and border checks below rely on. The fractions may leave 0..1: "tilted"
        // reaches 12.8 m, or 1.28, and "dunes" goes below zero.
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                heights.push_back(c.height(x, z) / 10.0f); // fractions of the 10 m height
        const MeshData m = makeHeightfield(heights, n, n, {128, 10, 128});
        ASSERT_EQ(m.vertices.size(), static_cast<std::size_t>(n * n));
        ASSERT_EQ(m.indices.size() % 3, 0u);
        const std::size_t fine = static_cast<std::size_t>((n - 1) * (n - 1) * 6);
        // A coarser field must use fewer than half of the full grid's indices, so under 3072. The
        // others must match it exactly.
        if (c.coarser)
            EXPECT_LT(m.indices.size(), fine / 2);
        else
            EXPECT_EQ(m.indices.size(), fine);
        // All n * n vertices are compared, including those that the triangles of a coarser grid
        // may no longer use.
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                EXPECT_NEAR(m.vertices[static_cast<std::size_t>(z * n + x)].position.y, c.height(x, z),
                            1e-4f);
        // Edges used once must be exactly the outer edges' fine segments.
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
        for (std::size_t t = 0; t < m.indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                // The modulo closes the triangle: k = 2 pairs the third corner with the first.
                // Putting the smaller index first lets two neighbours that run along an edge in
                // opposite directions count as the same edge.
                const std::uint32_t a = m.indices[t + k], b = m.indices[t + (k + 1) % 3];
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        std::set<std::pair<std::uint32_t, std::uint32_t>> once, border;
        for (const auto& [edge, count] : uses) {
            // A third use would mean that triangles overlap or fold over each other.
            EXPECT_LE(count, 2);
            if (count == 1) once.insert(edge);
        }
        // Collects the 4 * 32 = 128 one-sample segments of the outline, each with its smaller
        // index first to match the keys of `uses`.
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            const std::uint32_t last = n - 1;
            border.insert({i, i + 1});                         // near edge
            border.insert({last * n + i, last * n + i + 1});   // far edge
            border.insert({i * n, (i + 1) * n});               // left edge
            border.insert({i * n + last, (i + 1) * n + last}); // right edge
        }
        // Equality catches both kinds of fault. A T-junction inside leaves extra edges in `once`,
        // and an outer edge drawn as 0-2 instead of 0-1 and 1-2 leaves one extra and two missing.
        EXPECT_EQ(once, border);
    }
}

// The sea's grid around the camera: near it the very squares of a full plane in the same order (so the near
// sea looks as it did), coarser squares beyond, and closed everywhere (no T-junction to see the sky through)
// out to a square that covers the plane from anywhere on it.
TEST(MeshData, TheSeaGridIsAFullPlaneNearTheCameraAndClosedOutToThePlanesSize) {
    const SeaGrid grid = makeSeaGrid();
    ASSERT_EQ(grid.indices.size() % 3, 0u);
    // Indices are read as 16-bit numbers, which reach vertex 65535 at most.
    ASSERT_LT(grid.vertices.size(), 65536u);
    // Returns a vertex's place in whole squares from the camera and checks its two unused
    // components on the way. An index past the vertices makes at() throw, which fails the test.
    const auto cell = [&](std::uint16_t i) {
        const SeaGrid::Vertex& v = grid.vertices.at(i);
        EXPECT_EQ(v.cells[2], 0);
        EXPECT_EQ(v.cells[3], 0) << "w = 0 marks the grid for the sea's shader";
        return glm::ivec2(v.cells[0], v.cells[1]);
    };
    // Far fewer triangles than the full plane's seaGridCells^2 * 2.
    EXPECT_LT(grid.indices.size() / 3, static_cast<std::size_t>(seaGridCells * seaGridCells * 2 / 3));

    // Near the camera: a full plane of 48 x 48 squares around it, triangle for triangle.
    constexpr int nearCells = 24;
    const MeshData plane = makePlane(2 * nearCells);
    // Turns the plane's uv into the same camera-centred squares: uv 0 becomes -24, 0.5 becomes 0
    // and 1 becomes 24. Rounding removes the float error so that the integers can be compared
    // exactly.
    const auto planeCell = [&](std::uint32_t i) {
        const glm::vec2 uv = plane.vertices.at(i).uv * static_cast<float>(2 * nearCells);
        return glm::ivec2(glm::round(uv)) - glm::ivec2(nearCells);
    };
    // Both lists hold corner positions in drawing order, not vertex numbers, so the two meshes may
    // number their vertices differently and still compare equal.
    std::vector<glm::ivec2> expected, nearTriangles;
    for (std::uint32_t i : plane.indices)
        expected.push_back(planeCell(i));
    double area = 0;
    std::map<std::pair<int, int>, int> pointUses;
    std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> edgeUses;
    for (std::size_t t = 0; t < grid.indices.size(); t += 3) {
        const glm::ivec2 a = cell(grid.indices[t]), b = cell(grid.indices[t + 1]),
                         c = cell(grid.indices[t + 2]);
        // Twice the signed area, which stays a whole number. The corners (0, 0), (0, 1), (1, 0)
        // give 0 * 0 - 1 * 1 = -1; the opposite winding gives a positive value and a flat triangle
        // gives 0.
        const int twice = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        EXPECT_LT(twice, 0) << "wound as the plane's squares, and not flat";
        area += std::abs(twice) / 2.0;
        // A triangle counts as near when all three corners are within 24 squares of the camera on
        // both axes.
        bool near = true;
        for (const glm::ivec2 p : {a, b, c}) {
            EXPECT_LE(std::max(std::abs(p.x), std::abs(p.y)), seaGridCells);
            near = near && std::max(std::abs(p.x), std::abs(p.y)) <= nearCells;
        }
        if (near) nearTriangles.insert(nearTriangles.end(), {a, b, c});
        for (int k = 0; k < 3; ++k) {
            const glm::ivec2 p = std::array{a, b, c}[k], q = std::array{a, b, c}[(k + 1) % 3];
            const auto pp = std::make_pair(p.x, p.y), qq = std::make_pair(q.x, q.y);
            // Edges are keyed by position rather than by index, so two vertices at the same point
            // still join their triangles.
            ++edgeUses[{std::min(pp, qq), std::max(pp, qq)}];
        }
    }
    // The order of the triangles, and the corner each one starts from, must match too, not just
    // the set of squares.
    EXPECT_EQ(nearTriangles, expected);
    // The grid runs from -seaGridCells to seaGridCells on both axes. A gap and an overlap of the
    // same size could cancel out in this sum, so the edge counts below are needed as well.
    const double side = 2.0 * seaGridCells;
    EXPECT_DOUBLE_EQ(area, side * side) << "the triangles tile the square";
    // Every edge inside the square is shared by two triangles; only the square's rim is used once.
    int wrong = 0;
    std::string first;
    for (const auto& [edge, uses] : edgeUses) {
        const auto [p, q] = edge;
        // Both ends must lie on the same side of the square. An edge that cuts across a corner
        // touches two different sides and is still an inner edge.
        const bool rim = (p.first == q.first && std::abs(p.first) == seaGridCells) ||
                         (p.second == q.second && std::abs(p.second) == seaGridCells);
        if (uses == (rim ? 1 : 2)) continue;
        // Bad edges are counted and just the first is described, so a broken grid gives one
        // readable failure instead of a flood.
        if (wrong++ == 0)
            first =
                fmt::format("({}, {}) - ({}, {}) used {} times", p.first, p.second, q.first, q.second, uses);
    }
    EXPECT_EQ(wrong, 0) << "the first: " << first;
}

TEST_F(GltfMeshTest, EveryIndexOffsetAndCountIsCheckedBeforeUse) {
    // A node graph whose every node lists the next one eight times: 8^7 visits unless the walk is bounded.
    std::string fanOut;
    fanOut = R"("nodes": [)";
    // Nodes 0 to 6 each name the next node eight times, and node 7 has no children. The chain is
    // just eight nodes deep, so the expected refusal is about the number of visits; the "node
    // cycle" case, where node 0 is its own child, covers depth.
    for (int n = 0; n < 8; ++n) {
        std::string children;
        for (int k = 0; n < 7 && k < 8; ++k) {
            if (k) children += ',';
            children += std::to_string(n + 1);
        }
        if (n) fanOut += ',';
        fanOut += R"({"mesh": 0, "children": [)" + children + "]}";
    }
    fanOut += "]";
    // Each case changes one value of kTriangle, and its fragment tells which check refused it. In
    // "accessor offset near 2^64" the offset is 2^64 - 2: adding the 6 bytes of indices in 64 bits
    // wraps to 4, which looks as if it fits, so a check that merely adds would let it pass. "too
    // many elements" asks for 4 * 12 = 48 bytes, more than the view's 36.
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"node mesh", edited(R"("mesh": 0)", R"("mesh": 9)"), "nodes[0].mesh 9 is out of range"},
        {"negative node mesh", edited(R"("mesh": 0)", R"("mesh": -5)"), "nodes[0].mesh -5"},
        {"scene node", edited(R"("nodes": [0]})", R"("nodes": [4]})"), "scenes[0].nodes 4"},
        {"default scene", edited(R"("scene": 0)", R"("scene": 3)"), "scene 3 is out of range"},
        {"child", edited(R"("mesh": 0,)", R"("mesh": 0, "children": [7],)"), "nodes[0].children 7"},
        {"attribute", edited(R"("POSITION": 0)", R"("POSITION": 12)"), "attributes.POSITION 12"},
        {"indices", edited(R"("indices": 1)", R"("indices": 2)"), "indices"},
        {"material", edited(R"("material": 0)", R"("material": 1)"), "primitives[0].material 1"},
        {"buffer view", edited(R"({"bufferView": 0,)", R"({"bufferView": 5,)"), "accessors[0].bufferView 5"},
        {"buffer", edited(R"({"buffer": 0, "byteOffset": 0,)", R"({"buffer": 1, "byteOffset": 0,)"),
         "bufferViews[0].buffer 1"},
        {"view offset near 2^64", edited(R"("byteOffset": 36)", R"("byteOffset": 18446744073709551600)"),
         "reach past its buffer"},
        {"view past its buffer", edited(R"("byteLength": 36})", R"("byteLength": 44000})"),
         "reach past its buffer"},
        {"accessor offset near 2^64",
         edited(R"({"bufferView": 1,)", R"({"bufferView": 1, "byteOffset": 18446744073709551614,)"),
         "reach past its buffer view"},
        {"too many elements", edited(R"("count": 3, "type": "VEC3")", R"("count": 4, "type": "VEC3")"),
         "reach past its buffer view"},
        {"count near 2^64",
         edited(R"("count": 3, "type": "VEC3")", R"("count": 18446744073709551615, "type": "VEC3")"),
         "reach past its buffer view"},
        {"component type", edited(R"("componentType": 5123)", R"("componentType": 5999)"), "componentType"},
        {"float indices", edited(R"("indices": 1)", R"("indices": 0)"), "unsigned integers"},
        {"node fan-out", edited(R"("nodes": [{"mesh": 0, "translation": [0, 2, 0]}])", fanOut),
         "visits more than"},
        {"node cycle", edited(R"("mesh": 0,)", R"("mesh": 0, "children": [0],)"), "deeper than"},
    };
    const ContentFolder content(dir.string());
    for (const auto& c : cases) {
        write("Case.gltf", c.text);
        // The load goes through runInChild so that a crash on one case can be reported under that
        // case's name. Exit code 0 also requires that the refused mesh holds no indices.
        const ChildOutcome run = runInChild([&](std::string& report) {
            MeshData mesh;
            std::string why;
            // "loaded" contains none of the expected fragments, so a file that is wrongly accepted
            // fails the checks below.
            report = loadGltfMesh(content, "meshes/Case.gltf", mesh, why) ? "loaded" : why;
            return mesh.indices.empty() ? 0 : 1;
        });
        EXPECT_TRUE(run.exitedWith(0)) << c.name << ": " << run.describe();
        EXPECT_NE(run.report.find(c.says), std::string::npos) << c.name << ": " << run.report;
        EXPECT_NE(run.report.find("meshes/Case.gltf"), std::string::npos) << c.name << ": " << run.report;
    }
}

TEST_F(GltfMeshTest, IndicesAndPositionsAreCheckedAsTheyAreRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN is the fifth float, the y of vertex 1. It has to come from the binary buffer because
    // JSON has no way to write NaN.
    const float positions[9] = {0, 0, 0, 1, nan, 0, 0, 1, 0};
    // With three vertices the highest valid index is 2, so 3 is the first one out of range.
    const std::uint16_t indices[4] = {0, 1, 3, 0};
    // A null pointer means that this part of the buffer keeps its good values, so each case breaks
    // one thing.
    const struct {
        const char* name;
        const float* positions;
        const std::uint16_t* indices;
        const char* says;
    } cases[] = {
        {"a NaN position", positions, nullptr, "POSITION 1 is not a finite number"},
        {"an index past the vertices", nullptr, indices, "index 2 names vertex 3 of 3"},
    };
    for (const auto& c : cases) {
        const float good[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t fine[4] = {0, 1, 2, 0};
        // Replaces the buffer from SetUp with the same layout, 36 bytes of positions and 8 of
        // indices, so kTriangle's views still fit it.
        std::ofstream bin(dir / "meshes/tri.bin", std::ios::binary | std::ios::trunc);
        bin.write(reinterpret_cast<const char*>(c.positions ? c.positions : good), sizeof good);
        bin.write(reinterpret_cast<const char*>(c.indices ? c.indices : fine), sizeof fine);
        // The stream lives until the end of the loop body, so without this close the loader could
        // read a file whose bytes are still in the stream's buffer.
        bin.close();
        write("Case.gltf", kTriangle);
        const ContentFolder content(dir.string());
        MeshData mesh;
        std::string why;
        EXPECT_FALSE(loadGltfMesh(content, "meshes/Case.gltf", mesh, why)) << c.name;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(mesh.indices.empty()) << c.name << ": nothing half-read is handed on";
    }
}

TEST_F(GltfMeshTest, ABinaryFileThatTheParserThrowsOnIsRefused) {
    // A .glb with a buffer of 0 bytes over its binary chunk, and an image with no bytes: the parser reads
    // both with bounds-checked calls that throw.
    const auto glb = [](std::string json) {
        // Chunks must end on a multiple of 4 bytes, and JSON allows trailing spaces. This comes
        // before the lengths are written, because they count the padding.
        while (json.size() % 4)
            json += ' ';
        std::string out = "glTF";
        // Copies the number in the machine's own byte order; the format wants little-endian.
        const auto put32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        put32(2);
        // The total counts the header, two 8-byte chunk heads and both payloads. The first case's
        // JSON has 61 characters, padded to 64, which gives 12 + 8 + 64 + 8 + 4 = 96.
        put32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + 4));
        put32(static_cast<std::uint32_t>(json.size()));
        out += "JSON" + json;
        put32(4);
        // The explicit length keeps the zero that is part of the chunk type; built from the bare
        // literal, the string would stop after "BIN".
        out += std::string("BIN\0", 4) + std::string(4, '\0');
        return out;
    };
    const std::string cases[] = {
        glb(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 0}]})"),
        glb(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4}], "bufferViews": [{"buffer": 0, "byteLength": 0}], "images": [{"bufferView": 0, "mimeType": "image/png"}]})"),
    };
    const ContentFolder content(dir.string());
    for (const std::string& bytes : cases) {
        std::ofstream(dir / "meshes/Throws.glb", std::ios::binary | std::ios::trunc) << bytes;
        const ChildOutcome run = runInChild([&](std::string& report) {
            MeshData mesh;
            // `report` also receives the loader's reason, so a refusal leaves that text in place.
            // The lambda returns 0 either way, and a wrongly accepted file shows up as "loaded",
            // which lacks the file name expected below.
            report = loadGltfMesh(content, "meshes/Throws.glb", mesh, report) ? "loaded" : report;
            return 0;
        });
        EXPECT_TRUE(run.exitedWith(0)) << run.describe();
        EXPECT_NE(run.report.find("meshes/Throws.glb"), std::string::npos) << run.report;
    }
}
