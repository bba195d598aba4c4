#include "platform/gles3/TextureCache.h"

#include <algorithm>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image.h>
#include <vector>

#include "platform/content/ContentReader.h"
#include "platform/content/ImageLimits.h"
#include "platform/core/Engine.h"

TextureCache::TextureCache(Engine& engine) : engine_(engine) {
    const unsigned char white[4 * 4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    white_ = upload(white, 4, 4, true);
    // Missing sprites show magenta and grey; missing surface pictures a soft light checkerboard that the
    // material's colour tints, so that a scene still reads while its pictures are missing.
    std::vector<unsigned char> checker(16 * 16 * 4), soft(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const auto at = static_cast<std::size_t>((y * 16 + x) * 4);
            const bool on = ((x / 4) + (y / 4)) % 2 == 0;
            const unsigned char c[4] = {static_cast<unsigned char>(on ? 255 : 128),
                                        static_cast<unsigned char>(on ? 0 : 128),
                                        static_cast<unsigned char>(on ? 255 : 128), 255};
            const unsigned char g = on ? 255 : 222;
            for (int k = 0; k < 4; ++k) {
                checker[at + static_cast<std::size_t>(k)] = c[k];
                soft[at + static_cast<std::size_t>(k)] = k == 3 ? 255 : g;
            }
        }
    placeholder_ = upload(checker.data(), 16, 16, true);
    softPlaceholder_ = upload(soft.data(), 16, 16, true);
}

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

unsigned TextureCache::upload(const unsigned char* rgba, int width, int height, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    uploadLevels(rgba, width, height, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

void TextureCache::uploadLevels(const unsigned char* pixels, int width, int height, int channels) {
    const GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    const GLint internal = channels == 1 ? GL_R8 : GL_RGBA8;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::vector<unsigned char> level(pixels, pixels + static_cast<std::size_t>(width) * height * channels),
        next;
    int w = width, h = height;
    for (GLint mip = 1; w > 1 || h > 1; ++mip) {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        next.assign(static_cast<std::size_t>(nw) * nh * channels, 0);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < channels; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            const int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                            sum += level[(static_cast<std::size_t>(sy) * w + sx) * channels + c];
                        }
                    next[(static_cast<std::size_t>(y) * nw + x) * channels + c] =
                        static_cast<unsigned char>((sum + 2) / 4);
                }
        glTexImage2D(GL_TEXTURE_2D, mip, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, next.data());
        level.swap(next);
        w = nw;
        h = nh;
    }
}

unsigned TextureCache::material(std::string_view name) {
    if (name.empty()) return white_;
    return load("textures", name, materials_, true, softPlaceholder_);
}

unsigned TextureCache::sprite(std::string_view name) {
    if (name.empty()) return white_;
    return load("sprites", name, sprites_, false, placeholder_);
}

unsigned TextureCache::load(std::string_view folder, std::string_view name,
                            std::map<std::string, unsigned, std::less<>>& cache, bool repeat,
                            unsigned missing) {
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
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      static_cast<int>(bytes.size()), &w, &h, &channels, 4);
        if (!pixels) {
            engine_.log.warning(fmt::format("render: {} does not decode ({}); drawing a placeholder",
                                            engine_.content().displayName(relative), stbi_failure_reason()));
        } else {
            texture = upload(pixels, w, h, repeat);
            stbi_image_free(pixels);
        }
    }
    cache.emplace(std::string(name), texture);
    return texture;
}
