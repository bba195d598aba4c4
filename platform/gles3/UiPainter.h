// UiPainter: draws the frame packet's widget list (UiDrawList, built by the widget layer) above the 3D
// view: one upload of its vertices and indices, then one scissored draw per command. The list's positions
// are in the widgets' screen pixels and are scaled to the viewport. Pictures and text (a font's one channel
// of coverage) are drawn by two programs of the one shader: a software driver makes its code for a program
// once per kind of texture it samples, and each program then sees one kind.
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

    enum Kind { Pictures, Text, KindCount };

    /** Compiles the shader (or loads it from `cache`); false with the reason (the command then fails).
     * Without `buildPrograms` the programs are left to buildProgram (on a warm-up thread, see GlWarmup). */
    bool init(std::string& error, const GlProgramCache* cache = nullptr, bool buildPrograms = true);
    /** Compiles the program of `kind`; false with the reason. Commands of a kind whose program is not built
     * are left out. */
    bool buildProgram(Kind kind, std::string& error);
    /** Draws once with the program of `kind` in the state draw() uses, into the bound framebuffer, with
     * vertex arrays and a texture of its own (for a context other than the one that draws). */
    void warmDraw(Kind kind);
    /** Draws `list` into the bound framebuffer of `viewport` pixels. */
    void draw(const UiDrawList& list, glm::ivec2 viewport, TextureResolver& textures);

    int drawCalls() const { return drawCalls_; }

private:
    GlProgram programs_[KindCount];
    bool built_[KindCount] = {};
    const GlProgramCache* cache_ = nullptr;
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t vboBytes_ = 0, iboBytes_ = 0;
    int drawCalls_ = 0;
};
