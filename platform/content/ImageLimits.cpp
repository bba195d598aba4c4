/*
 * Checks the size of a picture or grid against shared limits, filling `why` on refusal. The header
 * check runs before any decoding, so an oversized claim costs no pixel memory.
 */
#include "platform/content/ImageLimits.h"

#include <climits>
#include <fmt/format.h>
#include <stb_image.h>

bool checkImageHeader(std::string_view bytes, std::string& why) {
    // The decoder takes its length as an int, so a larger size must be turned away before the
    // casts below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        why = fmt::format("{} bytes, too large a file for a picture", bytes.size());
        return false;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                               &w, &h, &channels)) {
        why = fmt::format("not a picture the game reads ({})", stbi_failure_reason());
        return false;
    }
    // Both limits must hold: 8192 x 2048 is exactly the most pixels allowed, while 8192 x 4096
    // passes on its sides and fails on its area.
    if (w < 1 || h < 1 || w > maxImageSide || h > maxImageSide ||
        static_cast<std::int64_t>(w) * h > maxImagePixels) {
        why = fmt::format("{} x {} pixels, more than the {} to a side and {} in all that a picture may have",
                          w, h, maxImageSide, maxImagePixels);
        return false;
    }
    return true;
}

bool checkImageDecodes(std::string_view bytes, std::string& why) {
    if (!checkImageHeader(bytes, why)) return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &channels, 0);
    if (!pixels) {
        why = fmt::format("does not decode ({})", stbi_failure_reason());
        return false;
    }
    // Only the success of the decoding matters, so the pixels are released at once.
    stbi_image_free(pixels);
    return true;
}

bool checkGridSamples(std::uint64_t samples, std::string& why) {
    if (samples <= static_cast<std::uint64_t>(maxImagePixels)) return true;
    why = fmt::format("{} samples, more than the {} a height field may have", samples, maxImagePixels);
    return false;
}
