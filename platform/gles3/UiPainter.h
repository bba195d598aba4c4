// UiPainter: draws the frame packet's widget list (UiDrawList, built by the widget layer) above the 3D
// view: one upload of its vertices and indices, then one scissored draw per command. The list's positions
// are in the widgets' screen pixels and are scaled to the viewport. Pictures and text are drawn by one
// program: a font's coverage is uploaded as the alpha of white (FontAtlas), in the format and with the
// sampling of a sprite's picture, so that a software driver makes the program's code once for both.
//
//     UiPainter ui;
//     ui.init(error);                                   // compiles the shader
//     ui.draw(packet.ui, viewportSize, textures);       // textures: ids of the packet to GL textures
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

#include "platform/gles3/GlProgram.h"
#include "platform/render/FramePacket.h"

/** Turns a texture id of the packet into a GL texture. */
class TextureResolver {
public:
    virtual ~TextureResolver() = default;
    virtual unsigned glTexture(TextureId id) = 0;
};

class UiPainter {
public:
    UiPainter() = default;
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /** Compiles the shader (or loads it from `cache`); false with the reason (the command then fails).
     * Without `buildNow` the program is left to buildProgram (on a warm-up thread, see GlWarmup). */
    bool init(std::string& error, const GlProgramCache* cache = nullptr, bool buildNow = true);
    /** Compiles the program; false with the reason. Without it, widgets are left out. */
    bool buildProgram(std::string& error);
    /** Draws once with the program in the state draw() uses, into the bound framebuffer, with vertex arrays
     * and a texture of its own (for a context other than the one that draws). */
    void warmDraw();
    /** Draws `list` into the bound framebuffer of `viewport` pixels. */
    void draw(const UiDrawList& list, glm::ivec2 viewport, TextureResolver& textures);

    int drawCalls() const { return drawCalls_; }

private:
    GlProgram program_;
    bool built_ = false;
    const GlProgramCache* cache_ = nullptr;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vboBytes_ = 0, iboBytes_ = 0;
    int drawCalls_ = 0;
};
