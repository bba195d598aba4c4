/*
 * Turns the bytes of a height file into fractions from 0 to 1, either straight from raw 16-bit
 * samples or through stb_image, as the name's ending decides. readHeightGrid() checks the path,
 * reads the bytes and passes them to decodeHeightGrid(). Both start by emptying `out`, so a
 * failure leaves no samples of an earlier field behind.
 */
#include "platform/heightfield/HeightGrid.h"

#include <fmt/format.h>
#include <stb_image.h>

#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"

// The match is case-sensitive, and a bare ".r16" does not count.
bool isRawHeightFile(const std::string& relative) {
    return relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".r16") == 0;
}

bool decodeHeightGrid(const std::string& bytes, const std::string& name, int columns, HeightGrid& out,
                      std::string& error) {
    out = HeightGrid{};
    if (isRawHeightFile(name)) {
        // Little-endian 16-bit samples, row after row, `columns` to a row.
        const std::size_t samples = bytes.size() / 2;
        // `columns` is tested first because the remainder by 0 is undefined. With 257 columns,
        // 132098 bytes are 66049 samples, or 257 whole rows.
        if (columns < 1 || bytes.size() % 2 != 0 || samples % static_cast<std::size_t>(columns) != 0) {
            error = fmt::format("{}: {} bytes are not whole rows of {} 16-bit samples", name, bytes.size(),
                                columns);
            return false;
        }
        if (!checkGridSamples(samples, error)) {
            error = name + ": " + error;
            return false;
        }
        out.samples.resize(samples);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        // Putting the bytes together by hand gives the same value on any host: 0x34, 0x12 is
        // 0x1234 = 4660, about 0.071.
        for (std::size_t i = 0; i < samples; ++i)
            out.samples[i] = static_cast<float>(b[2 * i] | (b[2 * i + 1] << 8)) / 65535.0f;
        out.columns = columns;
        out.rows = static_cast<int>(samples / static_cast<std::size_t>(columns));
        return true;
    }
    // The size is judged from the header, before a sample is decoded.
    if (!checkImageHeader(bytes, error)) {
        error = name + ": " + error;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Asking for one channel gives w * h samples whatever the file holds; 8-bit values are
    // widened, so 255 becomes 65535 and reads as 1.0. `columns` plays no part for a picture.
    stbi_us* pixels = stbi_load_16_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                               static_cast<int>(bytes.size()), &w, &h, &channels, 1);
    if (!pixels) {
        error = fmt::format("{}: {}", name, stbi_failure_reason());
        return false;
    }
    out.samples.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<float>(pixels[i]) / 65535.0f;
    stbi_image_free(pixels);
    out.columns = w;
    out.rows = h;
    return true;
}

bool readHeightGrid(const ContentReader& content, const std::string& relative, int columns, HeightGrid& out,
                    std::string& error) {
    out = HeightGrid{};
    if (!ContentReader::isContentPath(relative)) {
        error = fmt::format("\"{}\" must be a path inside the content folder", relative);
        return false;
    }
    std::string bytes;
    if (!content.readText(relative, bytes, error)) return false;
    // The display name also picks the decoder, so it has to keep the file's ending.
    return decodeHeightGrid(bytes, content.displayName(relative), columns, out, error);
}
