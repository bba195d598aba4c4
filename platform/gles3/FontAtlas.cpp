#include "platform/gles3/FontAtlas.h"

#include <epoxy/gl.h>

#include "platform/gles3/TextureCache.h"
#include "platform/ui/FontFace.h"

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

void FontAtlas::upload(const FontFace& face) {
    if (texture_ && face_ == &face && generation_ == face.generation()) return;
    face_ = &face;
    generation_ = face.generation();
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // One channel of coverage: a quarter of the memory of RGBA.
    TextureCache::uploadLevels(face.coverage().data(), FontFace::size, FontFace::size, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
