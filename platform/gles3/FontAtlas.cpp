#include "platform/gles3/FontAtlas.h"

#include <epoxy/gl.h>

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
    // One channel of coverage: a quarter of the memory of RGBA.
    TextureCache::uploadLevels(bitmap.pixels, bitmap.width, bitmap.height, bitmap.channels == 1 ? 1 : 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
