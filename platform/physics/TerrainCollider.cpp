/*
 * Builds a Bullet height field from samples given inline or read from a content file. makeShape
 * asks loadGrid for a flat array with its column and row counts, keeps that array in the collider
 * and lets the Bullet shape read from it. The shape therefore depends on grid_ for as long as it
 * lives. Input that cannot be used ends in a warning and an empty shape.
 */
#include "platform/physics/TerrainCollider.h"

#include "platform/core/ContentReader.h"
#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/heightfield/HeightGrid.h"
#include "platform/physics/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <algorithm>
#include <fmt/format.h>

TerrainCollider::TerrainCollider() = default;
// The shape points into grid_, which is destroyed before the base class is, so the shape has to go
// first.
TerrainCollider::~TerrainCollider() {
    dropShape();
}

void TerrainCollider::describe(Describer& d) {
    Collider::describe(d);
    d.field("heights", heights);
    d.field("columns", columns);
    d.field("heightsFile", heightsFile);
    d.field("size", size);
}

// False means the file could not be used and the warning is already logged. Inline samples give
// true even when there are none, leaving the size check to makeShape.
bool TerrainCollider::loadGrid(std::vector<float>& out, int& cols, int& rows) {
    if (heightsFile.empty()) {
        cols = columns;
        rows = cols > 0 ? static_cast<int>(heights.size()) / cols : 0;
        if (cols > 0 && heights.size() % static_cast<std::size_t>(cols) != 0)
            logWarning(fmt::format("{}: TerrainCollider ignores {} sample(s) after its last full row of {}",
                                   object().path(), heights.size() % static_cast<std::size_t>(cols), cols));
        // Copies whole rows only: 10 samples in 3 columns give 3 rows, so 9 are copied. With zero
        // or negative columns, rows is 0 and nothing is copied.
        out.assign(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(cols) * std::max(rows, 0));
        return true;
    }
    if (!ContentReader::isContentPath(heightsFile)) {
        logWarning(
            fmt::format("{}: TerrainCollider heightsFile \"{}\" must be a path inside the content folder",
                        object().path(), heightsFile));
        return false;
    }
    HeightGrid grid;
    std::string error;
    if (!readHeightGrid(engine().content(), heightsFile, columns, grid, error)) {
        logWarning(fmt::format("{}: TerrainCollider cannot read {}", object().path(), error));
        return false;
    }
    out = std::move(grid.samples);
    cols = grid.columns;
    rows = grid.rows;
    return true;
}

HeightfieldSpec TerrainCollider::heightfieldSpec() const {
    HeightfieldSpec spec;
    spec.heights = heights;
    spec.columns = columns;
    spec.file = heightsFile;
    spec.size = size;
    spec.origin = center;
    return spec;
}

std::unique_ptr<btCollisionShape> TerrainCollider::makeShape(const glm::vec3& scale, bool) {
    std::vector<float> grid;
    int cols = 0, rows = 0;
    const bool read = loadGrid(grid, cols, rows);
    // Cleared before the early returns, so a failed build reports a grid of 0 x 0. A shape built
    // earlier must not be used past this point.
    grid_.clear();
    gridColumns_ = gridRows_ = 0;
    if (!read) return std::make_unique<btEmptyShape>();
    if (cols < 2 || rows < 2) {
        logWarning(fmt::format("{}: TerrainCollider needs at least 2 x 2 samples, has {} x {}",
                               object().path(), std::max(cols, 0), std::max(rows, 0)));
        return std::make_unique<btEmptyShape>();
    }
    // Bullet keeps the pointer it is given and copies no samples, so they must sit in the member
    // rather than in the local vector.
    grid_ = std::move(grid);
    gridColumns_ = cols;
    gridRows_ = rows;
    const glm::vec3 extent = glm::abs(size * scale);
    auto shape = std::make_unique<btHeightfieldTerrainShape>(cols, rows, grid_.data(), 0.0f, 1.0f, 1, false);
    // The scale is the gap between samples, one fewer than the samples: 3 columns over 100 units
    // are 50 apart. Heights run from 0 to 1, so Y takes the full extent, kept above zero for a
    // flat field.
    shape->setLocalScaling(btVector3(extent.x / static_cast<float>(cols - 1), std::max(extent.y, 1e-4f),
                                     extent.z / static_cast<float>(rows - 1)));
    return shape;
}

// Size (100, 4, 100) with no centre offset gives (50, 2, 50). Half of size.y is right whatever the
// samples hold, because makeShape declares the fixed range 0 to 1. The object's scale is not
// applied here.
glm::vec3 TerrainCollider::shapeOrigin() const {
    // Bullet centres a height field on the middle of its bounds; ours starts at the corner.
    return center + glm::vec3(size.x, size.y, size.z) * 0.5f;
}
