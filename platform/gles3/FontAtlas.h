// FontAtlas: the texture of one baked font (FontFace, platform/ui): its coverage bitmap uploaded as one
// mip-mapped channel, read by the widget shader as the alpha of white. The face keeps the glyph metrics and
// the layout (TextLayout); this keeps only the GL side.
//
//     FontAtlas atlas;
//     atlas.upload(engine.service<FontLibrary>().face(""));   // again only when the face is baked again
//     glBindTexture(GL_TEXTURE_2D, atlas.texture());
#pragma once

class FontFace;

class FontAtlas {
public:
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /** Uploads `face`'s bitmap unless this atlas already holds that face at its current generation. */
    void upload(const FontFace& face);
    unsigned texture() const { return texture_; }

private:
    unsigned texture_ = 0;
    const FontFace* face_ = nullptr;
    unsigned generation_ = 0;
};
