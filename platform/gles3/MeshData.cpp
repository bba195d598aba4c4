#include "platform/gles3/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <map>
#include <tuple>
#include <utility>

void MeshData::bounds(glm::vec3& centre, float& radius) const {
    if (vertices.empty()) {
        centre = glm::vec3(0.0f);
        radius = 0.0f;
        return;
    }
    glm::vec3 lo = vertices[0].position, hi = lo;
    for (const MeshVertex& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    centre = (lo + hi) * 0.5f;
    radius = 0.0f;
    for (const MeshVertex& v : vertices)
        radius = std::max(radius, glm::length(v.position - centre));
}

namespace {
void addQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const glm::vec3 ps[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position = ps[i];
        v.normal = n;
        v.uv = uvs[i];
        m.vertices.push_back(v);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}
constexpr float kPi = 3.14159265358979f;
} // namespace

MeshData makeBox() {
    MeshData m;
    const float h = 0.5f;
    // Each face counter-clockwise seen from outside.
    addQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    addQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
    addQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    addQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
    addQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    addQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return m;
}

MeshData makeSphere(int segments, int rings) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            MeshVertex v;
            v.normal = {std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            v.position = v.normal * 0.5f;
            v.uv = {static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(r) / static_cast<float>(rings)};
            m.vertices.push_back(v);
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * row + s, b = a + row;
            for (std::uint32_t i : {a, a + 1, b, a + 1, b + 1, b})
                m.indices.push_back(i);
        }
    return m;
}

MeshData makeCylinder(int segments) {
    MeshData m;
    for (int s = 0; s <= segments; ++s) {
        const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 n{std::cos(theta), 0.0f, std::sin(theta)};
        for (float y : {-0.5f, 0.5f}) {
            MeshVertex v;
            v.position = {n.x * 0.5f, y, n.z * 0.5f};
            v.normal = n;
            v.uv = {static_cast<float>(s) / static_cast<float>(segments), y + 0.5f};
            m.vertices.push_back(v);
        }
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        const std::uint32_t a = s * 2;
        for (std::uint32_t i : {a, a + 1, a + 2, a + 1, a + 3, a + 2})
            m.indices.push_back(i);
    }
    for (float y : {-0.5f, 0.5f}) {
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        MeshVertex c;
        c.position = {0.0f, y, 0.0f};
        c.normal = {0.0f, y > 0 ? 1.0f : -1.0f, 0.0f};
        c.uv = {0.5f, 0.5f};
        m.vertices.push_back(c);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            MeshVertex v = c;
            v.position = {std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f};
            v.uv = {0.5f + std::cos(theta) * 0.5f, 0.5f + std::sin(theta) * 0.5f};
            m.vertices.push_back(v);
        }
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            if (y > 0)
                for (std::uint32_t i : {centre, centre + s + 2, centre + s + 1})
                    m.indices.push_back(i);
            else
                for (std::uint32_t i : {centre, centre + s + 1, centre + s + 2})
                    m.indices.push_back(i);
        }
    }
    return m;
}

MeshData makePlane(int cells) {
    MeshData m;
    cells = std::max(cells, 1);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            MeshVertex v;
            v.uv = {static_cast<float>(x) / static_cast<float>(cells),
                    static_cast<float>(z) / static_cast<float>(cells)};
            v.position = {v.uv.x - 0.5f, 0.0f, v.uv.y - 0.5f};
            m.vertices.push_back(v);
        }
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
            const std::uint32_t a = z * row + x, b = a + row;
            for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                m.indices.push_back(i);
        }
    return m;
}

MeshData makeQuad() {
    MeshData m;
    for (int k = 0; k < 4; ++k) {
        MeshVertex v;
        v.uv = {static_cast<float>(k == 2 || k == 3), static_cast<float>(k == 1 || k == 2)};
        v.position = {v.uv.x - 0.5f, v.uv.y - 0.5f, 0.0f};
        v.normal = {0.0f, 0.0f, 1.0f};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

SeaGrid makeSeaGrid() {
    struct Ring {
        int step, inner, outer; // the squares' side, and the ring's inner and outer half-widths, in cells
    };
    constexpr std::array<Ring, 4> rings{{{1, 0, 24}, {2, 24, 48}, {4, 48, 96}, {8, 96, seaGridCells}}};
    // Triangles in the order a full plane draws them: by the row of their square, then along it.
    struct Triangle {
        int z, x, n;
        std::array<glm::ivec2, 3> corners;
    };
    std::vector<Triangle> triangles;
    for (const Ring& r : rings) {
        const int s = r.step;
        for (int z0 = -r.outer; z0 < r.outer; z0 += s)
            for (int x0 = -r.outer; x0 < r.outer; x0 += s) {
                const int x1 = x0 + s, z1 = z0 + s;
                const bool inside = x0 >= -r.inner && x1 <= r.inner && z0 >= -r.inner && z1 <= r.inner;
                if (inside) continue;
                int n = 0;
                const auto add = [&](glm::ivec2 p, glm::ivec2 q, glm::ivec2 u) {
                    triangles.push_back({z0, x0, n++, {p, q, u}});
                };
                // Around the square in the full plane's winding; the side that borders the finer ring, if any
                // (a corner square only touches it), runs from corners[side] to the next corner.
                const std::array<glm::ivec2, 4> c{{{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}}};
                const bool alongZ = z0 >= -r.inner && z1 <= r.inner, alongX = x0 >= -r.inner && x1 <= r.inner;
                int side = -1;
                if (alongZ && x0 == r.inner) side = 0;
                if (alongX && z1 == -r.inner) side = 1;
                if (alongZ && x1 == -r.inner) side = 2;
                if (alongX && z0 == r.inner) side = 3;
                if (side < 0) {
                    // Along the same diagonal as a full plane's squares.
                    add(c[0], c[1], c[3]);
                    add(c[3], c[1], c[2]);
                    continue;
                }
                // A fan from the finer ring's vertex in the middle of the shared side.
                const auto at = [&](int k) { return c[static_cast<std::size_t>((side + k) % 4)]; };
                const glm::ivec2 middle = (at(0) + at(1)) / 2;
                add(middle, at(1), at(2));
                add(middle, at(2), at(3));
                add(middle, at(3), at(0));
            }
    }
    std::stable_sort(triangles.begin(), triangles.end(), [](const Triangle& a, const Triangle& b) {
        return std::tie(a.z, a.x, a.n) < std::tie(b.z, b.x, b.n);
    });
    SeaGrid grid;
    std::map<std::pair<int, int>, std::uint16_t> index;
    for (const Triangle& t : triangles)
        for (const glm::ivec2 p : t.corners) {
            auto [it, added] =
                index.try_emplace({p.x, p.y}, static_cast<std::uint16_t>(grid.vertices.size()));
            if (added)
                grid.vertices.push_back(
                    {{static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 0, 0}});
            grid.indices.push_back(it->second);
        }
    return grid;
}

namespace {
// How far (in metres, up or down) a height field drawn on a coarser grid may stray from its samples.
constexpr float kHeightTolerance = 0.02f;

/** A height field's samples in metres, by grid column and row. */
struct HeightGrid {
    const std::vector<float>& heights;
    int columns, rows;
    float scale;
    float at(int x, int z) const {
        x = std::clamp(x, 0, columns - 1);
        z = std::clamp(z, 0, rows - 1);
        return heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(x)] *
               scale;
    }
};

/** The largest height difference between the samples under the triangle of grid points a, b, c and it. */
float triangleError(const HeightGrid& g, glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
    const int d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (d == 0) return 0.0f;
    const float ha = g.at(a.x, a.y), hb = g.at(b.x, b.y), hc = g.at(c.x, c.y);
    const glm::ivec2 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    float worst = 0.0f;
    for (int z = lo.y; z <= hi.y; ++z)
        for (int x = lo.x; x <= hi.x; ++x) {
            // Barycentric weights in whole numbers (times d): inside when none has the other sign.
            const int wb = (x - a.x) * (c.y - a.y) - (c.x - a.x) * (z - a.y);
            const int wc = (b.x - a.x) * (z - a.y) - (x - a.x) * (b.y - a.y);
            const int wa = d - wb - wc;
            if (d > 0 ? (wa < 0 || wb < 0 || wc < 0) : (wa > 0 || wb > 0 || wc > 0)) continue;
            const float h =
                (ha * static_cast<float>(wa) + hb * static_cast<float>(wb) + hc * static_cast<float>(wc)) /
                static_cast<float>(d);
            worst = std::max(worst, std::fabs(g.at(x, z) - h));
        }
    return worst;
}

/**
 * The triangles of the grid at every `step`-th sample, when they stay within kHeightTolerance of every
 * sample; false (and `out` untouched) otherwise. The outer edges keep every sample, so that a neighbouring
 * height field meets this one without a crack whatever grid it is drawn on: a square along an edge is a fan
 * around its middle sample, through every sample of that edge and the corners of the others.
 */
bool coarseTriangles(const HeightGrid& g, int step, std::vector<std::uint32_t>& out) {
    if ((g.columns - 1) % step != 0 || (g.rows - 1) % step != 0) return false;
    std::vector<std::uint32_t> indices;
    std::vector<glm::ivec2> ring;
    const auto index = [&](glm::ivec2 p) {
        return static_cast<std::uint32_t>(p.y) * static_cast<std::uint32_t>(g.columns) +
               static_cast<std::uint32_t>(p.x);
    };
    const auto add = [&](glm::ivec2 a, glm::ivec2 b, glm::ivec2 c) {
        if (triangleError(g, a, b, c) > kHeightTolerance) return false;
        for (glm::ivec2 p : {a, b, c})
            indices.push_back(index(p));
        return true;
    };
    for (int z0 = 0; z0 + 1 < g.rows; z0 += step)
        for (int x0 = 0; x0 + 1 < g.columns; x0 += step) {
            const int x1 = x0 + step, z1 = z0 + step;
            const bool left = x0 == 0, right = x1 == g.columns - 1, near = z0 == 0, far = z1 == g.rows - 1;
            if (!left && !right && !near && !far) {
                // Split along the same diagonal as the fine grid's squares.
                if (!add({x0, z0}, {x0, z1}, {x1, z0}) || !add({x1, z0}, {x0, z1}, {x1, z1})) return false;
                continue;
            }
            // Around the square (in the fine grid's winding), every sample of an outer edge.
            ring.clear();
            for (int z = z0; z < z1; z += left ? 1 : step)
                ring.push_back({x0, z});
            for (int x = x0; x < x1; x += far ? 1 : step)
                ring.push_back({x, z1});
            for (int z = z1; z > z0; z -= right ? 1 : step)
                ring.push_back({x1, z});
            for (int x = x1; x > x0; x -= near ? 1 : step)
                ring.push_back({x, z0});
            const glm::ivec2 middle{x0 + step / 2, z0 + step / 2};
            for (std::size_t i = 0; i < ring.size(); ++i)
                if (!add(middle, ring[i], ring[(i + 1) % ring.size()])) return false;
        }
    out = std::move(indices);
    return true;
}
} // namespace

MeshData makeHeightfield(const std::vector<float>& heights, int columns, int rows, glm::vec3 size) {
    MeshData m;
    if (columns < 2 || rows < 2 || heights.size() < static_cast<std::size_t>(columns) * rows) return m;
    const float dx = size.x / static_cast<float>(columns - 1), dz = size.z / static_cast<float>(rows - 1);
    const HeightGrid grid{heights, columns, rows, size.y};
    const auto h = [&](int x, int z) { return grid.at(x, z); };
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            MeshVertex v;
            v.position = {static_cast<float>(x) * dx, h(x, z), static_cast<float>(z) * dz};
            v.normal = glm::normalize(glm::vec3((h(x - 1, z) - h(x + 1, z)) / (2 * dx), 1.0f,
                                                (h(x, z - 1) - h(x, z + 1)) / (2 * dz)));
            v.uv = {v.position.x * 0.1f, v.position.z * 0.1f};
            m.vertices.push_back(v);
        }
    // Gentle ground is drawn on a coarser grid where that changes no height by more than the tolerance: far
    // fewer triangles for the same picture (a software rasteriser sets each one up on one thread). Every
    // sample stays a vertex, with its normal from the full grid.
    for (int step : {4, 2})
        if (coarseTriangles(grid, step, m.indices)) return m;
    for (std::uint32_t z = 0; z + 1 < static_cast<std::uint32_t>(rows); ++z)
        for (std::uint32_t x = 0; x + 1 < static_cast<std::uint32_t>(columns); ++x) {
            const std::uint32_t a = z * static_cast<std::uint32_t>(columns) + x,
                                b = a + static_cast<std::uint32_t>(columns);
            for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1})
                m.indices.push_back(i);
        }
    return m;
}
