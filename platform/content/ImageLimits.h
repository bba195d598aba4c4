// ImageLimits: the largest picture and height field the game reads, judged from a file's header before it is
// decoded, so that a small file claiming a huge size (a PNG of 20000 x 20000 samples compresses to well under
// a megabyte) is refused instead of taking gigabytes. Every decoder of content pictures (textures, sprites,
// height fields, the raw .r16 grids) asks here first.
//
//     std::string why;
//     if (!checkImageHeader(bytes, why)) { warn(displayName + ": " + why); drawPlaceholder(); }
//     if (!checkGridSamples(bytes.size() / 2, why)) ...           // a raw grid: its size is its length
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/** Longest side and most pixels (or height samples) of one picture or height field. */
inline constexpr int maxImageSide = 8192;
inline constexpr std::int64_t maxImagePixels = std::int64_t{4096} * 4096;

/**
 * True when `bytes` start like a picture the decoder reads (PNG, JPEG, BMP, ...) with a size within the
 * limits; otherwise false and why ("20000 x 20000 pixels, more than 16777216", "not a picture the game
 * reads").
 */
bool checkImageHeader(std::string_view bytes, std::string& why);
/** checkImageHeader, then the whole picture decoded (and dropped): false and why when it does not decode. */
bool checkImageDecodes(std::string_view bytes, std::string& why);
/** The same limit for a grid of `samples` height samples read without a header. */
bool checkGridSamples(std::uint64_t samples, std::string& why);
