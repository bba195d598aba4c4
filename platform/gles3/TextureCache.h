// TextureCache: the pictures that materials and sprites name, uploaded to the GPU once and kept.
//
//     TextureCache textures(engine);
//     unsigned sand = textures.material("sand");     // content/textures/sand.png
//     unsigned face = textures.sprite("ButtonFace"); // content/sprites/ButtonFace.png
//
// Pictures are read through the content reader and decoded with stb_image. A picture that is named but
// cannot be read or decoded is logged once as a warning and drawn as a visible placeholder (a magenta and
// grey checkerboard for a sprite, a light checkerboard tinted by the material's colour for a surface), so
// that a missing file shows on screen and the game keeps running. `white()` is a plain white texture for
// surfaces without one.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

class Engine;

/** Where a picture is drawn. Either way it blends between its mip levels (trilinear), so that no bands show
 * where the levels change along a slope and small text does not look thinner. On surfaces of the 3D view it
 * repeats; flat on the screen (sprites, and a font's coverage in FontAtlas) it is clamped to its edges. Every
 * texture on the screen is sampled alike: a software driver compiles a shader once more for each kind of
 * texture it samples, and the widgets' one program then has one kind. */
enum class TextureUse { Surface, Screen };

class TextureCache {
public:
    explicit TextureCache(Engine& engine);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    unsigned white() const { return white_; }
    unsigned placeholder() const { return placeholder_; }
    /** The texture of a material's `texture` name; white() for an empty name. */
    unsigned material(std::string_view name);
    /** The texture of a sprite's picture. */
    unsigned sprite(std::string_view name);
    /** Uploads RGBA pixels (top row first) as a mip-mapped texture for `use`; a picture whose sides are
     * not powers of two is stretched to the next ones up (uploadSize(), resampled()). */
    static unsigned upload(const unsigned char* rgba, int width, int height, TextureUse use);
    /** Sets the bound texture's filters and wrapping for `use`. */
    static void sampleFor(TextureUse use);
    /** The size a picture of width x height goes up at: the next powers of two, unless that would pass
     * maxImagePixels (platform/content/ImageLimits.h), then its own. */
    static void uploadSize(int width, int height, int& toWidth, int& toHeight);
    /** `rgba` (width x height) stretched to toWidth x toHeight, bilinear; a repeating picture wraps round
     * at its edges, any other is clamped to them. */
    static std::vector<unsigned char> resampled(const unsigned char* rgba, int width, int height, int toWidth,
                                                int toHeight, bool repeat);
    /**
     * Uploads the levels of the currently bound texture from RGBA pixels, each level a 2 x 2 average of the
     * one before, made here rather than by glGenerateMipmap: the software driver builds a whole drawing
     * pipeline for that, which costs more memory than the pictures.
     */
    static void uploadLevels(const unsigned char* rgba, int width, int height);

private:
    unsigned load(std::string_view folder, std::string_view name,
                  std::map<std::string, unsigned, std::less<>>& cache, TextureUse use, unsigned missing);

    Engine& engine_;
    unsigned white_ = 0;
    unsigned placeholder_ = 0;
    unsigned softPlaceholder_ = 0;
    std::map<std::string, unsigned, std::less<>> materials_;
    std::map<std::string, unsigned, std::less<>> sprites_;
};
