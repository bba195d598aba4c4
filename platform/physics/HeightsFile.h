// HeightsFile: a height field read from a file of the content, as TerrainCollider reads it and as
// `shoreline check` tries every one the content names: a grey-scale PNG of 8 or 16 bits, or raw
// little-endian 16-bit samples (a name ending in ".r16") with `columns` to a row. Each sample comes out as a
// fraction 0..1 of the field's height. The size is judged before decoding (platform/content/ImageLimits.h).
//
//     std::vector<float> grid;
//     int columns = 0, rows = 0;
//     std::string why;
//     if (!readHeightsFile(engine.content(), "heightfields/dune.png", 0, grid, columns, rows, why))
//         warn(why);   // "content/heightfields/dune.png: 20000 x 20000 pixels, more than ..."
#pragma once

#include <string>
#include <vector>

class ContentReader;

/** Reads `file`; false with "FILE: reason" in `why` (the grid is then left empty). */
bool readHeightsFile(const ContentReader& content, const std::string& file, int columns,
                     std::vector<float>& out, int& cols, int& rows, std::string& why);
