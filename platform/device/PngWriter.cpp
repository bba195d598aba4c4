/*
 * Checks that the pixel buffer fits the stated size, puts the rows in top-down order where needed,
 * and has stb_image_write encode them into the file.
 */
#include "platform/device/PngWriter.h"

#include <cstring>
#include <stb_image_write.h>

bool PngWriter::write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      Rows rows, std::string* error) {
    // The signs are tested first because a negative int cast to size_t becomes huge; a 2x3 picture
    // needs exactly 2 * 3 * 4 = 24 bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error)
            *error = "screenshot pixels don't match a " + std::to_string(width) + "x" +
                     std::to_string(height) + " picture";
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::uint8_t* pixels = rgba.data();
    // Declared outside the branch because `pixels` may point into it until the write has finished.
    std::vector<std::uint8_t> flipped;
    if (rows == Rows::BottomUp) {
        // Turned over here rather than through stb's process-wide flip flag.
        flipped.resize(rgba.size());
        for (int y = 0; y < height; ++y)
            std::memcpy(flipped.data() + static_cast<std::size_t>(y) * stride,
                        rgba.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride);
        pixels = flipped.data();
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, pixels, static_cast<int>(stride))) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
