// HeightGrid: the samples of a height field, decoded once for everything that reads them (the terrain
// collider and the renderer both read them through here, so the ground drawn is the ground driven on).
//
// A grid is `columns` samples to a row along X and `rows` rows along Z, each sample a fraction 0..1 of the
// field's height. Files of the content: a grey-scale PNG of 8 or 16 bits (image row 0 is the first row), or
// a name ending in ".r16": raw little-endian 16-bit samples row after row, `columns` to a row (65535 is the
// top). The size is judged before decoding (platform/content/ImageLimits.h): a field above the limit is
// refused with the reason, never decoded.
//
//     HeightGrid grid;
//     std::string why;
//     if (!readHeightGrid(engine.content(), "heightfields/beach.r16", 257, grid, why)) warn(why);
//
// HeightfieldSource is what a component that defines a height field offers (the terrain collider does), so
// that a renderer on the same object draws that field without knowing who defines it.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

class ContentReader;

struct HeightGrid {
    std::vector<float> samples; // row after row
    int columns = 0;
    int rows = 0;

    /** At least 2 x 2 samples: a grid that has a surface. */
    bool hasSurface() const { return columns >= 2 && rows >= 2; }
};

/** True for a file name that ends in ".r16" (raw samples) rather than a picture. */
bool isRawHeightFile(const std::string& relative);

/**
 * Decodes a height file's bytes (`name` tells raw from PNG and names it in messages; `columns` is the row
 * length of a raw file). False with the reason in `error`.
 */
bool decodeHeightGrid(const std::string& bytes, const std::string& name, int columns, HeightGrid& out,
                      std::string& error);
/** Reads and decodes a height file of the content (a path inside it); false with the reason. */
bool readHeightGrid(const ContentReader& content, const std::string& relative, int columns, HeightGrid& out,
                    std::string& error);

/** A height field as its owner defines it: inline samples or a file, over `size` from `origin`. */
struct HeightfieldSpec {
    std::vector<float> heights; // inline samples, used when `file` is empty
    int columns = 0;
    std::string file;
    glm::vec3 size{100.0f, 10.0f, 100.0f};
    glm::vec3 origin{0.0f}; // where the grid starts, in its object's own space
};

class HeightfieldSource {
public:
    virtual ~HeightfieldSource() = default;
    /** The field this component defines. */
    virtual HeightfieldSpec heightfieldSpec() const = 0;
};
