// UiPainter: draws the widgets of every canvas above the 3D view, in canvas order.
//
// Root canvases are drawn by `sortingOrder` (lower first; equal orders in the order they were found), each
// canvas's widgets depth-first (a parent before its children, siblings in order), so later widgets cover
// earlier ones as the hit test sees them. Every image and text becomes quads in one vertex list; a draw
// command is cut only where the texture or the clip rectangle changes, so a canvas of plain panels and
// text is one or a few draw calls (plain rectangles and glyphs share the font atlas's texture). A Text's
// `font` names content/fonts/NAME.ttf (FontLibrary, baked once), laid out by TextLayout; empty is DejaVu
// Sans. An enabled Mask clips everything below it to the screen box of its rectangle with a scissor.
//
//     UiPainter ui(engine, textures);
//     ui.build(screenSize, camera);            // walks the canvases, fills the lists
//     ui.draw(viewportSize);                   // one scissored draw per command
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gles3/FontAtlas.h"
#include "platform/gles3/GlProgram.h"
#include "platform/ui/TextLayout.h"

class Canvas;
class FontFace;
class FontLibrary;
class Engine;
class Image;
class SceneObject;
class Text;
class TextureCache;
class Ui;

class UiPainter {
public:
    UiPainter(Engine& engine, TextureCache& textures);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /** Compiles the shader and bakes the default font; false with the reason (the command then fails). */
    bool init(std::string& error);

    /** Fills the lists from every canvas; `worldViewProj` places world-space canvases (through the camera).
     */
    void build(glm::vec2 screen, const glm::mat4* worldViewProj);
    /** Draws the lists into the bound framebuffer of `viewport` pixels (the screen scaled to it). */
    void draw(glm::ivec2 viewport);

    int drawCalls() const { return drawCalls_; }
    std::size_t quadCount() const { return vertices_.size() / 4; }

    struct Vertex {
        glm::vec2 position;
        glm::vec2 uv;
        std::uint8_t colour[4];
    };

private:
    struct Clip {
        bool on = false;
        glm::vec2 min{0.0f}, max{0.0f}; // screen pixels
    };
    struct Command {
        unsigned texture;
        bool coverage; // the texture is a font atlas (one channel: alpha)
        Clip clip;
        std::uint32_t first, count;
    };

    void walk(SceneObject& o, Clip clip);
    void drawImage(const Image& image, const Clip& clip);
    void drawText(const Text& text, const Clip& clip);
    glm::vec2 toScreen(const glm::mat4& world, glm::vec2 local) const;
    void beginQuads(unsigned texture, const Clip& clip, bool coverage);
    /** The uploaded atlas of a Text's `font` (FontLibrary: the default for an empty name). */
    const FontAtlas& atlasFor(const std::string& name);
    void addVertex(glm::vec2 screen, glm::vec2 uv, const glm::vec4& colour);
    void addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                 const glm::vec4& colour);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    Engine& engine_;
    Ui* ui_ = nullptr;
    TextureCache& textures_;
    FontLibrary* fonts_ = nullptr;
    std::map<const FontFace*, std::unique_ptr<FontAtlas>> atlases_;
    TextLayout layout_;
    GlProgram program_;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vboBytes_ = 0, iboBytes_ = 0;
    glm::vec2 screen_{1.0f};
    bool worldCanvas_ = false;
    glm::mat4 worldViewProj_{1.0f};
    std::vector<Canvas*> canvases_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<Command> commands_;
    int drawCalls_ = 0;
};
