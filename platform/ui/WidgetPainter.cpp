#include "platform/ui/WidgetPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

WidgetPainter::WidgetPainter(Engine& engine, Ui& ui) : engine_(engine), ui_(ui) {
    canvases_.reserve(16);
}

void WidgetPainter::paintOverlay(const FrameView& topView, glm::vec2 screen, UiDrawList& out) {
    world_ = &engine_.service<RenderWorld>();
    fonts_ = &engine_.service<FontLibrary>();
    out_ = &out;
    screen_ = screen;
    out.clear();
    out.screen = screen;
    worldViewProj_ = topView.viewProj;
    for (Canvas* c : ui_.canvasesInOrder(canvases_)) {
        worldCanvas_ = c->worldSpace;
        walk(c->object(), UiClip{});
    }
    out_ = nullptr;
}

TextureId WidgetPainter::fontTexture(const FontFace& face) {
    return world_->bitmapTexture(&face, face.coverage().data(), FontFace::size, FontFace::size, 1,
                                 face.generation());
}

glm::vec2 WidgetPainter::toScreen(const glm::mat4& world, glm::vec2 local) const {
    const glm::vec4 p = world * glm::vec4(local, 0.0f, 1.0f);
    if (!worldCanvas_) return {p.x, p.y};
    const glm::vec4 clip = worldViewProj_ * p;
    const float w = std::max(clip.w, 1e-4f);
    return {(clip.x / w * 0.5f + 0.5f) * screen_.x, (clip.y / w * 0.5f + 0.5f) * screen_.y};
}

void WidgetPainter::walk(SceneObject& o, UiClip clip) {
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
        if (const RectTransform* rt = ui_.rectOf(o)) {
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

void WidgetPainter::beginQuads(TextureId texture, const UiClip& clip, bool coverage) {
    const auto first = static_cast<std::uint32_t>(out_->indices.size());
    if (!out_->commands.empty()) {
        const UiCommand& last = out_->commands.back();
        const bool sameClip =
            last.clip.on == clip.on && (!clip.on || (last.clip.min == clip.min && last.clip.max == clip.max));
        if (last.texture == texture && sameClip) return;
        if (last.count == 0) {
            out_->commands.back() = UiCommand{texture, coverage, clip, first, 0};
            return;
        }
    }
    out_->commands.push_back(UiCommand{texture, coverage, clip, first, 0});
}

void WidgetPainter::addVertex(glm::vec2 screen, glm::vec2 uv, const glm::vec4& c) {
    UiVertex v;
    v.position = screen;
    v.uv = uv;
    for (int k = 0; k < 4; ++k)
        v.colour[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    out_->vertices.push_back(v);
}

void WidgetPainter::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out_->indices.push_back(a);
    out_->indices.push_back(b);
    out_->indices.push_back(c);
    out_->commands.back().count += 3;
}

void WidgetPainter::addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo,
                            glm::vec2 uvHi, const glm::vec4& colour) {
    const auto base = static_cast<std::uint32_t>(out_->vertices.size());
    addVertex(toScreen(world, lo), uvLo, colour);
    addVertex(toScreen(world, {lo.x, hi.y}), {uvLo.x, uvHi.y}, colour);
    addVertex(toScreen(world, hi), uvHi, colour);
    addVertex(toScreen(world, {hi.x, lo.y}), {uvHi.x, uvLo.y}, colour);
    addTriangle(base, base + 1, base + 2);
    addTriangle(base, base + 2, base + 3);
}

void WidgetPainter::drawImage(const Image& image, const UiClip& clip) {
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
    const FontFace& plain = fonts_->face("");
    const TextureId texture = pictured ? world_->spriteTexture(asset->name) : fontTexture(plain);
    const glm::vec2 w = plain.whiteUv();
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
            const auto centre = static_cast<std::uint32_t>(out_->vertices.size());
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

void WidgetPainter::drawText(const Text& text, const UiClip& clip) {
    if (!text.visible() || text.text.empty() || text.fontSize <= 0) return;
    const RectTransform* rt = text.rectTransform();
    if (!rt) return;
    const FontFace& face = fonts_->face(text.font);
    layout_.lay(face, text, rt->rect());
    glm::vec4 colour = text.color;
    colour.a = text.drawnAlpha();
    beginQuads(fontTexture(face), clip, true);
    const glm::mat4 world = rt->object().transform.localToWorld();
    for (const TextLayout::GlyphQuad& q : layout_.quads())
        addQuad(world, q.lo, q.hi, q.uv0, q.uv1, colour);
}
