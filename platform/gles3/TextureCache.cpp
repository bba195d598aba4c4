/*
 * Turns picture names into GL textures, reading and decoding each name at most once per kind of
 * use. A request goes from material or sprite to load, which looks in that kind's map, then reads
 * the file, checks its header, decodes it and hands the pixels to upload. Upload brings them to
 * the chosen size, builds the mip levels and sets the sampling. White and the two placeholders are
 * made up front and shared by many names, which the destructor has to allow for. A GL context has
 * to be current for all but a repeated or empty name.
 */
#include "platform/gles3/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image.h>
#include <vector>

#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"

TextureCache::TextureCache(Engine& engine) : engine_(engine) {
    const unsigned char white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // White multiplies a colour by one, so an unnamed material or sprite can be drawn by the same
    // textured path and keep its own colour.
    white_ = upload(white, 4, 4, TextureUse::Surface);
    // Missing sprites show magenta and grey; missing surface pictures a soft light checkerboard that the
    // material's colour tints, so that a scene still reads while its pictures are missing.
    std::vector<unsigned char> checker(16 * 16 * 4), soft(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto at = static_cast<std::size_t>((y * 16 + x) * 4);
            // Blocks of 4 x 4 pixels alternate: x = 5, y = 2 gives 1 + 0, which is odd, so that
            // pixel is off.
            const bool on = ((x / 4) + (y / 4)) % 2 == 0;
            const unsigned char c[4] = {static_cast<unsigned char>(on ? 255 : 128),
                                        static_cast<unsigned char>(on ? 0 : 128),
                                        static_cast<unsigned char>(on ? 255 : 128), 255};
            const unsigned char g = on ? 255 : 222;
            for (int k = 0; k < 4; ++k) {
                checker[at + static_cast<std::size_t>(k)] = c[k];
                // The fourth byte is alpha and stays 255, or the lighter and darker squares would
                // also differ in opacity.
                soft[at + static_cast<std::size_t>(k)] = k == 3 ? 255 : g;
            }
        }
    placeholder_ = upload(checker.data(), 16, 16, TextureUse::Screen);
    softPlaceholder_ = upload(soft.data(), 16, 16, TextureUse::Surface);
}

// Failed names map to a shared placeholder, possibly many times over, so the shared textures are
// left out of the first pass and deleted once at the end. The context has to be current here too.
TextureCache::~TextureCache() {
    std::vector<GLuint> all;
    for (const auto& [n, t] : materials_)
        all.push_back(t);
    for (const auto& [n, t] : sprites_)
        all.push_back(t);
    for (GLuint t : all)
        if (t != white_ && t != placeholder_ && t != softPlaceholder_) glDeleteTextures(1, &t);
    for (GLuint t : {white_, placeholder_, softPlaceholder_})
        glDeleteTextures(1, &t);
}

namespace {
// Gives 1 for 1 or less, 8 for 5 and 64 for 64. n may be at most 2^30, the largest power of two an
// int holds.
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}
} // namespace

std::vector<unsigned char> TextureCache::resampled(const unsigned char* rgba, int width, int height,
                                                   int toWidth, int toHeight, bool repeat) {
    std::vector<unsigned char> out(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight) *
                                   4);
    // Bilinear between pixel centres; at the edges a repeating picture wraps round, any other stays put.
    const auto source = [repeat](float at, int size, int& i0, int& i1, float& f) {
        // Floor, not a cast, because positions before the first centre are negative: -0.1875 has
        // to give pixel -1 and a fraction of 0.8125, while a cast would give 0.
        const float x = std::floor(at);
        f = at - x;
        i0 = static_cast<int>(x);
        i1 = i0 + 1;
        if (repeat) {
            // The remainder of a negative number is negative in C++, hence the added size: for
            // size 5, -1 becomes -1 + 5 = 4, the last pixel.
            i0 = ((i0 % size) + size) % size;
            i1 = ((i1 % size) + size) % size;
        } else {
            i0 = std::clamp(i0, 0, size - 1);
            i1 = std::clamp(i1, 0, size - 1);
        }
    };
    const float sx = static_cast<float>(width) / static_cast<float>(toWidth);
    const float sy = static_cast<float>(height) / static_cast<float>(toHeight);
    for (int y = 0; y < toHeight; ++y) {
        int y0 = 0, y1 = 0;
        float fy = 0.0f;
        // The halves map pixel centre to pixel centre. Going from 5 rows to 8, row 0 lands at 0.5
        // * 0.625 - 0.5 = -0.1875, between the row before the first and the first; without them
        // the picture would shift.
        source((static_cast<float>(y) + 0.5f) * sy - 0.5f, height, y0, y1, fy);
        for (int x = 0; x < toWidth; ++x) {
            int x0 = 0, x1 = 0;
            float fx = 0.0f;
            source((static_cast<float>(x) + 0.5f) * sx - 0.5f, width, x0, x1, fx);
            const auto at = [&](int px, int py, int c) {
                return static_cast<float>(rgba[(static_cast<std::size_t>(py) * width + px) * 4 + c]);
            };
            for (int c = 0; c < 4; ++c) {
                const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
                const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
                // A blend of bytes stays within 0 to 255, so the rounded value fits; a bare cast
                // would cut it down and darken the picture slightly.
                out[(static_cast<std::size_t>(y) * toWidth + x) * 4 + c] =
                    static_cast<unsigned char>(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return out;
}

void TextureCache::uploadSize(int width, int height, int& toWidth, int& toHeight) {
    // Every picture goes up at power-of-two sizes: the software driver compiles a shader once more for each
    // kind of texture it samples, and a picture of another size kind would be another kind. A picture that
    // would grow past the largest one the game reads keeps its own size rather than its memory doubling.
    toWidth = powerOfTwoAtLeast(width);
    toHeight = powerOfTwoAtLeast(height);
    // The product is taken in 64 bits, as two large sides could overflow an int. 300 x 200 becomes
    // 512 x 256 if that is within the limit; otherwise both sides go back, never just one.
    if (std::int64_t{toWidth} * toHeight > maxImagePixels) {
        toWidth = width;
        toHeight = height;
    }
}

// Returns a new texture that the caller has to keep for deletion, and leaves it bound:
// uploadLevels and sampleFor both work on whatever is bound to GL_TEXTURE_2D.
unsigned TextureCache::upload(const unsigned char* rgba, int width, int height, TextureUse use) {
    const bool repeat = use == TextureUse::Surface;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    int w = width, h = height;
    uploadSize(width, height, w, h);
    // The temporary vector lives until the end of the whole statement, so its data stays valid
    // throughout the call.
    if (w != width || h != height)
        uploadLevels(resampled(rgba, width, height, w, h, repeat).data(), w, h);
    else
        uploadLevels(rgba, width, height);
    sampleFor(use);
    return t;
}

void TextureCache::sampleFor(TextureUse use) {
    // This filter needs every mip level down to 1 x 1; with one absent the texture counts as
    // incomplete and does not sample properly. uploadLevels provides them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Has to agree with the repeat flag that upload gives to resampled, or a tiled picture would
    // show a seam at its edges.
    const GLint wrap = use == TextureUse::Surface ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void TextureCache::uploadLevels(const unsigned char* rgba, int width, int height) {
    constexpr int channels = 4;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Each level from the one above: the first from the caller's pixels, with no copy of them.
    std::vector<unsigned char> level, next;
    const unsigned char* above = rgba;
    int w = width, h = height;
    // Runs until both sides are 1, so a long picture goes on after its short side is done: 8 x 2,
    // 4 x 1, 2 x 1, 1 x 1.
    for (GLint mip = 1; w > 1 || h > 1; ++mip) {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        next.assign(static_cast<std::size_t>(nw) * nh * channels, 0);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < channels; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // Once a side is down to 1, the second sample would fall outside; the
                            // clamp reads the same row or column twice, so the sum still has four
                            // terms.
                            const int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                            sum += above[(static_cast<std::size_t>(sy) * w + sx) * channels + c];
                        }
                    // Adding 2 rounds to nearest; the largest sum, 1020, still gives 255.
                    next[(static_cast<std::size_t>(y) * nw + x) * channels + c] =
                        static_cast<unsigned char>((sum + 2) / 4);
                }
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, next.data());
        // The swap keeps the level just made alive as the next source and frees the older buffer
        // for reuse. Without it, next.assign would overwrite the pixels being read.
        level.swap(next);
        above = level.data();
        w = nw;
        h = nh;
    }
}

unsigned TextureCache::material(std::string_view name) {
    if (name.empty()) return white_;
    return load("textures", name, materials_, TextureUse::Surface, softPlaceholder_);
}

unsigned TextureCache::sprite(std::string_view name) {
    if (name.empty()) return white_;
    return load("sprites", name, sprites_, TextureUse::Screen, placeholder_);
}

// Every way of failing leaves `texture` at the caller's `missing`, so the result can always be
// drawn.
unsigned TextureCache::load(std::string_view folder, std::string_view name,
                            std::map<std::string, unsigned, std::less<>>& cache, TextureUse use,
                            unsigned missing) {
    // Failures are found here as well: a bad picture is logged once, and a file added later is not
    // picked up by this cache.
    if (const auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string relative = fmt::format("{}/{}.png", folder, name);
    std::string bytes, why;
    GLuint texture = missing;
    if (!engine_.content().readText(relative, bytes, why)) {
        engine_.log.warning(
            fmt::format("render: picture \"{}\" not found ({}); drawing a placeholder", name, why));
    } else if (!checkImageHeader(bytes, why)) {
        engine_.log.warning(fmt::format("render: {} does not decode ({}); drawing a placeholder",
                                        engine_.content().displayName(relative), why));
    } else {
        int w = 0, h = 0, channels = 0;
        // The final 4 asks for RGBA whatever the file holds, which is the layout upload expects;
        // `channels` only receives the file's own count.
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        if (!pixels) {
            engine_.log.warning(fmt::format("render: {} does not decode ({}); drawing a placeholder",
                                            engine_.content().displayName(relative), stbi_failure_reason()));
        } else {
            texture = upload(pixels, w, h, use);
            // glTexImage2D has copied the pixels by the time upload returns, so they can be
            // released.
            stbi_image_free(pixels);
        }
    }
    cache.emplace(std::string(name), texture);
    return texture;
}
