/*
 * Turns a height file into a row-by-row grid of floats from 0 to 1. The name's ending picks the
 * path: raw samples are unpacked by hand, and everything else goes through stb_image. Both paths
 * check the size before the grid is allocated, and the outputs are cleared first, so a failure at
 * any point leaves them empty.
 */
#include "platform/physics/HeightsFile.h"

#include "platform/content/ContentReader.h"
#include "platform/content/ImageLimits.h"

#include <fmt/format.h>
#include <stb_image.h>

bool readHeightsFile(const ContentReader& content, const std::string& file, int columns,
                     std::vector<float>& out, int& cols, int& rows, std::string& why) {
    out.clear();
    cols = rows = 0;
    std::string bytes, error;
    if (!content.readText(file, bytes, why)) return false;
    const std::string shown = content.displayName(file);
    // The match is case-sensitive, and a name that is only ".r16" does not count as raw.
    const bool raw = file.size() > 4 && file.compare(file.size() - 4, 4, ".r16") == 0;
    if (raw) {
        // Little-endian 16-bit samples, row after row, `columns` to a row.
        const std::size_t samples = bytes.size() / 2;
        // Testing columns first keeps the modulo from dividing by zero. With 3 columns, 12 bytes
        // are 6 samples and make 2 rows; 10 bytes are refused.
        if (columns < 1 || bytes.size() % 2 != 0 || samples % static_cast<std::size_t>(columns) != 0) {
            why = fmt::format("{}: {} bytes are not whole rows of {} 16-bit samples", shown, bytes.size(),
                              columns);
            return false;
        }
        if (!checkGridSamples(samples, error)) {
            why = shown + ": " + error;
            return false;
        }
        out.resize(samples);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        // The low byte comes first: bytes 0x00 0x80 give 32768, so about 0.5.
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(b[2 * i] | (b[2 * i + 1] << 8)) / 65535.0f;
        cols = columns;
        rows = static_cast<int>(samples / static_cast<std::size_t>(columns));
        return true;
    }
    if (!checkImageHeader(bytes, error)) {
        why = shown + ": " + error;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The final 1 asks for a single grey channel. stb_image widens 8-bit samples to 16 bits (255
    // becomes 65535), so one divisor serves both depths; `columns` plays no part here.
    stbi_us* pixels = stbi_load_16_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &w, &h, &channels, 1);
    if (!pixels) {
        why = fmt::format("{}: {}", shown, stbi_failure_reason());
        return false;
    }
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(pixels[i]) / 65535.0f;
    stbi_image_free(pixels);
    cols = w;
    rows = h;
    return true;
}
