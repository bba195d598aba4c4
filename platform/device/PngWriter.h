// PngWriter: writes an RGBA image as a PNG file (through stb_image_write), for screenshots.
//
//     std::vector<std::uint8_t> rgba(w * h * 4);
//     std::string why;
//     if (!PngWriter::write("/tmp/shot.png", w, h, rgba, PngWriter::Rows::BottomUp, &why)) log(why);
//
// Pixels are 8-bit red, green, blue, alpha, rows packed; `Rows::BottomUp` takes the first row as the bottom
// of the picture, as OpenGL reads a framebuffer back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PngWriter {
public:
    enum class Rows { TopDown, BottomUp };

    /** False, with the reason in `error`, when the size doesn't match the pixels or the file can't be
     * written. */
    static bool write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      Rows rows = Rows::TopDown, std::string* error = nullptr);
};
