#include "platform/gles3/FontAtlas.h"

#include <cstddef>
#include <epoxy/gl.h>
#include <vector>

#include "platform/gles3/TextureCache.h"
#include "platform/render/RenderWorld.h"

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void FontAtlas::upload(const TextureSource& bitmap) {
    if (texture_ && generation_ == bitmap.generation) return;
    if (!bitmap.pixels || bitmap.width < 1 || bitmap.height < 1) return;
    generation_ = bitmap.generation;
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (bitmap.channels == 1) {
        // Coverage goes up as the alpha of white, in a sprite's format: the widgets draw both with one
        // program, which the software driver compiles once per format it samples.
        const std::size_t pixels = static_cast<std::size_t>(bitmap.width) * bitmap.height;
        std::vector<unsigned char> rgba(pixels * 4, 255);
        for (std::size_t i = 0; i < pixels; ++i)
            rgba[i * 4 + 3] = bitmap.pixels[i];
        TextureCache::uploadLevels(rgba.data(), bitmap.width, bitmap.height);
    } else {
        TextureCache::uploadLevels(bitmap.pixels, bitmap.width, bitmap.height);
    }
    TextureCache::sampleFor(TextureUse::Screen);
}
