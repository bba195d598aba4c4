// TerrainCollider: ground as a height field. The grid starts at the object's origin (plus `center`) and
// spans size.x along X and size.z along Z; each sample is a fraction 0..1 of size.y. The samples come
// inline (`heights`, row after row, `columns` samples per row along X, rows along Z) or from a file of the
// content, usually beside the scene (`heightsFile`, which wins when both are given), decoded by HeightGrid:
// a grey-scale PNG of 8 or 16 bits (image row 0 lies along the grid's first edge), or, for a name ending in
// ".r16", raw little-endian 16-bit samples row after row with `columns` to a row (65535 is the top). A grid
// with fewer than 2 x 2 samples collides as nothing, with a warning; so does a file that cannot be read.
//
//     auto& sand = engine.createObject("Beach").add<TerrainCollider>();
//     sand.columns = 3;
//     sand.heights = {0, 0, 0,   0, 0.5f, 0,   0, 0, 0};   // a bump in the middle
//     sand.size = {100, 4, 100};
#pragma once

#include <string>
#include <vector>

#include "platform/heightfield/HeightGrid.h"
#include "platform/physics/Collider.h"

class TerrainCollider : public Collider, public HeightfieldSource {
public:
    TerrainCollider();
    ~TerrainCollider() override;

    std::vector<float> heights;
    int columns = 0;
    std::string heightsFile;
    glm::vec3 size{100.0f, 10.0f, 100.0f};

    void describe(Describer& d) override;

    /** Samples per row and rows of the grid in use (0 before the collider entered the world). */
    int gridColumns() const { return gridColumns_; }
    int gridRows() const { return gridRows_; }
    /** The field as declared, for a renderer on the same object (HeightfieldSource). */
    HeightfieldSpec heightfieldSpec() const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const glm::vec3& scale, bool onMovingBody) override;
    glm::vec3 shapeOrigin() const override;

private:
    bool loadGrid(std::vector<float>& out, int& cols, int& rows);

    std::vector<float> grid_; // the samples the current shape reads
    int gridColumns_ = 0;
    int gridRows_ = 0;
};
