/*
 * Draws a list of coloured, textured triangles over what the bound framebuffer holds, using one
 * program, one vertex array and two buffers that are refilled on each draw. init() makes the
 * vertex array and buffers and, unless told to wait, the program; buildProgram() can supply that
 * later with the cache pointer init() kept. Until a build succeeds, draw() and warmDraw() return
 * without drawing. warmDraw() repeats the vertex layout, blending and kind of texture of draw()
 * with objects it deletes again.
 */
#include "platform/gles3/UiPainter.h"

#include <algorithm>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/common.hpp>

#include "platform/gles3/TextureCache.h"

namespace {
// Positions start at the lower left: with uScreen at 800 x 600, (0, 0) becomes (-1, -1) in clip
// space and (400, 300) becomes (0, 0).
constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() {
    fragColour = vColour * texture(uTexture, vUv);
}
)";

} // namespace

UiPainter::~UiPainter() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

namespace {
// Records the layout in the bound vertex array. Each pointer call also captures the buffer bound
// to GL_ARRAY_BUFFER at that moment, so both must be bound before this runs.
void describeVertices() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, colour)));
}

/** The state every command is drawn in. */
void drawState() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: alpha 0.5 over 1.0 gives
    // 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

} // namespace

bool UiPainter::init(std::string& error, const GlProgramCache* cache, bool buildNow) {
    cache_ = cache;
    if (buildNow && !buildProgram(error)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers this binding, so it is made while vao_ is bound; draw() relies on
    // it and never binds ibo_ itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    describeVertices();
    glBindVertexArray(0);
    return true;
}

bool UiPainter::buildProgram(std::string& error) {
    built_ = program_.build("ui", kVertex, kFragment, "", error, cache_);
    return built_;
}

// Vertex array objects are not shared between GL contexts, so vao_ cannot serve here.
void UiPainter::warmDraw() {
    if (!built_) return;
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // On the 2 x 2 screen set below, these corners cover the lower-left half of the viewport, so
    // the fragment shader really runs. The texture is all zero, so the source alpha is 0 and
    // blending leaves the colours as they were.
    const UiVertex corners[3] = {{{0.0f, 0.0f}, {0.0f, 0.0f}, {255, 255, 255, 255}},
                                 {{2.0f, 0.0f}, {1.0f, 0.0f}, {255, 255, 255, 255}},
                                 {{0.0f, 2.0f}, {0.0f, 1.0f}, {255, 255, 255, 255}}};
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const std::uint32_t indices[3] = {0, 1, 2};
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
    describeVertices();
    // A texture made as a sprite's picture is (a font's coverage is made the same way).
    const unsigned char pixels[4 * 4 * 4] = {};
    const GLuint picture = TextureCache::upload(pixels, 4, 4, TextureUse::Screen);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glUseProgram(program_.id());
    glUniform2f(program_.uniform("uScreen"), 2.0f, 2.0f);
    glUniform1i(program_.uniform("uTexture"), 0);
    drawState();
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteTextures(1, &picture);
}

// ---- Drawing ----

void UiPainter::draw(const UiDrawList& list, glm::ivec2 viewport, TextureResolver& textures) {
    // Reset before the early return, so that an empty list reports 0 calls and not the last
    // frame's count.
    drawCalls_ = 0;
    if (list.indices.empty() || !built_) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t vBytes = list.vertices.size() * sizeof(UiVertex),
                      iBytes = list.indices.size() * sizeof(std::uint32_t);
    // Storage only grows, and at least doubles: with 1000 bytes held and 1200 needed it becomes
    // 2000, so a slowly growing list does not reallocate every frame.
    if (vBytes > vboBytes_) {
        vboBytes_ = std::max(vBytes, vboBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vBytes), list.vertices.data());
    if (iBytes > iboBytes_) {
        iboBytes_ = std::max(iBytes, iboBytes_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(iBytes), list.indices.data());
    glUseProgram(program_.id());
    glUniform2f(program_.uniform("uScreen"), list.screen.x, list.screen.y);
    glUniform1i(program_.uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    drawState();
    const glm::vec2 scale = glm::vec2(viewport) / list.screen;
    for (const UiCommand& c : list.commands) {
        if (c.count == 0) continue;
        if (c.clip.on) {
            // The clip is rounded outwards so that no partly covered pixel is lost: at scale 1.5,
            // x from 5 to 11 becomes 7.5 to 16.5, then 7 to 17.
            const glm::ivec2 lo = glm::ivec2(glm::floor(c.clip.min * scale));
            const glm::ivec2 hi = glm::ivec2(glm::ceil(c.clip.max * scale));
            // An empty clip shows nothing, and glScissor rejects a negative size.
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, textures.glTexture(c.texture));
        // With an element buffer bound, the pointer argument is a byte offset: first = 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.first) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    glDisable(GL_SCISSOR_TEST);
    // Depth test, depth writes and culling stay off after this; a later pass that needs them has
    // to turn them on.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
