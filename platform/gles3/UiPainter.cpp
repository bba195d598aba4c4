#include "platform/gles3/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/gles3/TextureCache.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace {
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
uniform int uCoverage; // 1: the font atlas, whose one channel is the alpha of white
out vec4 fragColour;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColour = vColour * (uCoverage == 1 ? vec4(1.0, 1.0, 1.0, t.r) : t);
}
)";

constexpr float kPi = 3.14159265358979f;
} // namespace

UiPainter::UiPainter(Engine& engine, TextureCache& textures) : engine_(engine), textures_(textures) {}

UiPainter::~UiPainter() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

bool UiPainter::init(std::string& error) {
    if (!program_.build("ui", kVertex, kFragment, "", error)) return false;
    fonts_ = &engine_.service<FontLibrary>();
    atlasFor("");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, colour)));
    glBindVertexArray(0);
    vertices_.reserve(4096);
    indices_.reserve(6144);
    commands_.reserve(64);
    canvases_.reserve(16);
    return true;
}

// ---- Building the lists ----

void UiPainter::build(glm::vec2 screen, const glm::mat4* worldViewProj) {
    ui_ = &engine_.service<Ui>();
    screen_ = screen;
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    canvases_.clear();
    engine_.findAll<Canvas>(canvases_);
    std::size_t kept = 0;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases_[kept++] = c;
    canvases_.resize(kept);
    // Insertion sort: stable, and it needs no buffer of its own.
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    for (Canvas* c : canvases_) {
        worldCanvas_ = c->worldSpace;
        if (worldCanvas_ && !worldViewProj) continue; // no camera: nothing to place it through
        if (worldViewProj) worldViewProj_ = *worldViewProj;
        walk(c->object(), Clip{});
    }
}

glm::vec2 UiPainter::toScreen(const glm::mat4& world, glm::vec2 local) const {
    const glm::vec4 p = world * glm::vec4(local, 0.0f, 1.0f);
    if (!worldCanvas_) return {p.x, p.y};
    const glm::vec4 clip = worldViewProj_ * p;
    const float w = std::max(clip.w, 1e-4f);
    return {(clip.x / w * 0.5f + 0.5f) * screen_.x, (clip.y / w * 0.5f + 0.5f) * screen_.y};
}

void UiPainter::walk(SceneObject& o, Clip clip) {
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    const Mask* mask = o.get<Mask>();
    const bool masking = mask && mask->enabled();
    for (const auto& b : o.behaviours()) {
        if (const auto* image = dynamic_cast<const Image*>(b.get())) {
            if (!(masking && !mask->showMaskGraphic)) drawImage(*image, clip);
        } else if (const auto* text = dynamic_cast<const Text*>(b.get())) {
            drawText(*text, clip);
        }
    }
    if (masking)
        if (const RectTransform* rt = ui_->rectOf(o)) {
            const Rect r = rt->rect();
            const glm::mat4 world = o.transform.localToWorld();
            glm::vec2 lo{1e30f}, hi{-1e30f};
            for (glm::vec2 corner :
                 {r.min, glm::vec2(r.min.x, r.max().y), r.max(), glm::vec2(r.max().x, r.min.y)}) {
                const glm::vec2 s = toScreen(world, corner);
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
            }
            if (clip.on) {
                lo = glm::max(lo, clip.min);
                hi = glm::min(hi, clip.max);
            }
            clip.on = true;
            clip.min = lo;
            clip.max = glm::max(hi, lo);
        }
    for (SceneObject* child : o.children())
        walk(*child, clip);
}

void UiPainter::beginQuads(unsigned texture, const Clip& clip, bool coverage) {
    const auto first = static_cast<std::uint32_t>(indices_.size());
    if (!commands_.empty()) {
        const Command& last = commands_.back();
        const bool sameClip =
            last.clip.on == clip.on && (!clip.on || (last.clip.min == clip.min && last.clip.max == clip.max));
        if (last.texture == texture && sameClip) return;
        if (last.count == 0) {
            commands_.back() = Command{texture, coverage, clip, first, 0};
            return;
        }
    }
    commands_.push_back(Command{texture, coverage, clip, first, 0});
}

const FontAtlas& UiPainter::atlasFor(const std::string& name) {
    const FontFace& face = fonts_->face(name);
    auto it = atlases_.find(&face);
    if (it == atlases_.end()) it = atlases_.emplace(&face, std::make_unique<FontAtlas>()).first;
    it->second->upload(face);
    return *it->second;
}

void UiPainter::addVertex(glm::vec2 screen, glm::vec2 uv, const glm::vec4& c) {
    Vertex v;
    v.position = screen;
    v.uv = uv;
    for (int k = 0; k < 4; ++k)
        v.colour[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    vertices_.push_back(v);
}

void UiPainter::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    commands_.back().count += 3;
}

void UiPainter::addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
                        const glm::vec4& colour) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    addVertex(toScreen(world, lo), uvLo, colour);
    addVertex(toScreen(world, {lo.x, hi.y}), {uvLo.x, uvHi.y}, colour);
    addVertex(toScreen(world, hi), uvHi, colour);
    addVertex(toScreen(world, {hi.x, lo.y}), {uvHi.x, uvLo.y}, colour);
    addTriangle(base, base + 1, base + 2);
    addTriangle(base, base + 2, base + 3);
}

void UiPainter::drawImage(const Image& image, const Clip& clip) {
    if (!image.visible()) return;
    const RectTransform* rt = image.rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.size.x == 0.0f || r.size.y == 0.0f) return;
    glm::vec4 colour = image.color;
    colour.a = image.drawnAlpha();
    // A sprite with a picture uses its own texture; a plain rectangle (or a sprite declared without a
    // picture) draws with the atlas's white patch, in the same batch as text.
    const SpriteAsset* asset = image.sprite.asset();
    const bool pictured = asset && !asset->file.empty();
    const unsigned texture = pictured ? textures_.sprite(asset->name) : atlasFor("").texture();
    const glm::vec2 w = fonts_->face("").whiteUv();
    beginQuads(texture, clip, !pictured);
    const glm::mat4 world = rt->object().transform.localToWorld();
    // Picture UVs: the top row of the file is v = 0.
    const auto uvAt = [&](glm::vec2 local) {
        if (!pictured) return w;
        const glm::vec2 f = (local - r.min) / r.size;
        return glm::vec2(f.x, 1.0f - f.y);
    };
    glm::vec2 lo = r.min, hi = r.max();
    if (image.type == Image::Type::Filled) {
        const float fill = image.drawnFill();
        if (fill <= 0.0f) return;
        if (image.fillMethod == Image::FillMethod::Horizontal) {
            if (image.fillOrigin == 1)
                lo.x = hi.x - r.size.x * fill;
            else
                hi.x = lo.x + r.size.x * fill;
        } else if (image.fillMethod == Image::FillMethod::Vertical) {
            if (image.fillOrigin == 1)
                lo.y = hi.y - r.size.y * fill;
            else
                hi.y = lo.y + r.size.y * fill;
        } else if (fill < 1.0f) {
            // Radial: a fan from the centre, clockwise from the top (origin 0) or the bottom (origin 1).
            const glm::vec2 c = r.center();
            const float start = image.fillOrigin == 1 ? -kPi * 0.5f : kPi * 0.5f;
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64.0f)));
            const auto centre = static_cast<std::uint32_t>(vertices_.size());
            addVertex(toScreen(world, c), uvAt(c), colour);
            for (int i = 0; i <= steps; ++i) {
                const float a = start - fill * 2.0f * kPi * static_cast<float>(i) / static_cast<float>(steps);
                const glm::vec2 d{std::cos(a), std::sin(a)};
                // Out from the centre to the rectangle's edge along d.
                const float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
                const glm::vec2 p = c + d * t * r.size;
                addVertex(toScreen(world, p), uvAt(p), colour);
                if (i > 0)
                    addTriangle(centre, centre + static_cast<std::uint32_t>(i),
                                centre + static_cast<std::uint32_t>(i + 1));
            }
            return;
        }
    }
    addQuad(world, lo, hi, uvAt(lo), uvAt(hi), colour);
}

void UiPainter::drawText(const Text& text, const Clip& clip) {
    if (!text.visible() || text.text.empty() || text.fontSize <= 0) return;
    const RectTransform* rt = text.rectTransform();
    if (!rt) return;
    const FontAtlas& atlas = atlasFor(text.font);
    layout_.lay(fonts_->face(text.font), text, rt->rect());
    glm::vec4 colour = text.color;
    colour.a = text.drawnAlpha();
    beginQuads(atlas.texture(), clip, true);
    const glm::mat4 world = rt->object().transform.localToWorld();
    for (const TextLayout::GlyphQuad& q : layout_.quads())
        addQuad(world, q.lo, q.hi, q.uv0, q.uv1, colour);
}

// ---- Drawing ----

void UiPainter::draw(glm::ivec2 viewport) {
    drawCalls_ = 0;
    if (indices_.empty()) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t vBytes = vertices_.size() * sizeof(Vertex),
                      iBytes = indices_.size() * sizeof(std::uint32_t);
    if (vBytes > vboBytes_) {
        vboBytes_ = std::max(vBytes, vboBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vBytes), vertices_.data());
    if (iBytes > iboBytes_) {
        iboBytes_ = std::max(iBytes, iboBytes_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(iboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(iBytes), indices_.data());
    glUseProgram(program_.id());
    glUniform2f(program_.uniform("uScreen"), screen_.x, screen_.y);
    glUniform1i(program_.uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::vec2 scale = glm::vec2(viewport) / screen_;
    for (const Command& c : commands_) {
        if (c.count == 0) continue;
        if (c.clip.on) {
            const glm::ivec2 lo = glm::ivec2(glm::floor(c.clip.min * scale));
            const glm::ivec2 hi = glm::ivec2(glm::ceil(c.clip.max * scale));
            if (hi.x <= lo.x || hi.y <= lo.y) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, c.texture);
        glUniform1i(program_.uniform("uCoverage"), c.coverage ? 1 : 0);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.first) * sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
