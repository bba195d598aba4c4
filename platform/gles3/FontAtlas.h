// FontAtlas: the texture of a bitmap that the frame packet names (TextureSource::Kind::Bitmap), such as a
// font's coverage (FontFace, baked in the widget layer): one or four channels, uploaded with their mip levels
// as RGBA and sampled as a sprite is; a one-channel bitmap goes up as the alpha of white. The bitmap's
// metrics and the text layout stay in the widget layer; this keeps only the GL side.
//
//     FontAtlas atlas;
//     atlas.upload(world.textures()[id]);        // again only when the bitmap's generation changes
//     glBindTexture(GL_TEXTURE_2D, atlas.texture());
#pragma once

struct TextureSource;

class FontAtlas {
public:
    FontAtlas() = default;
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /** Uploads the bitmap unless this atlas holds its current generation already. */
    void upload(const TextureSource& bitmap);
    unsigned texture() const { return texture_; }

private:
    unsigned texture_ = 0;
    unsigned generation_ = 0;
};
