#include "platform/ui/WidgetPainter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputGroup.h"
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
        const Transform* above = c->object().transform.parent();
        walk(c->object(), UiClip{}, 1.0f, above ? above->localToWorld() : glm::mat4(1.0f));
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

WidgetPainter::Kind WidgetPainter::kindOf(const Behaviour& b) {
    const TypeInfo* type = &b.typeInfo();
    for (const auto& [t, kind] : kinds_)
        if (t == type) return kind;
    const Kind kind = dynamic_cast<const Image*>(&b)  ? Kind::Image
                      : dynamic_cast<const Text*>(&b) ? Kind::Text
                                                      : Kind::Other;
    kinds_.emplace_back(type, kind);
    return kind;
}

void WidgetPainter::walk(SceneObject& o, UiClip clip, float groupAlpha, const glm::mat4& parentWorld) {
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    const glm::mat4 world = parentWorld * o.transform.localMatrix(); // placed once, for its widgets
    placement_ = world;
    // Kinds by the widget layer's type roles, without a cast per behaviour and frame; the input groups'
    // alpha is carried down the walk (InputGroup::stateFor, without walking up again for every widget).
    const Mask* mask = nullptr;
    bool graphics = false, grouped = false;
    for (const auto& b : o.behaviours()) {
        const unsigned role = ui_.roleOf(b->typeInfo());
        if ((role & Ui::WidgetRole::mask) && !mask) mask = static_cast<const Mask*>(b.get());
        graphics = graphics || (role & Ui::WidgetRole::graphic);
        grouped = grouped || (role & Ui::WidgetRole::group);
    }
    if (grouped) {
        InputGroup::State own;
        groupAlpha = InputGroup::combineOwn(o, own) ? groupAlpha * own.alpha : own.alpha;
    }
    groupAlpha_ = groupAlpha;
    rect_ = graphics ? ui_.rectOf(o) : nullptr;
    const bool masking = mask && mask->enabled();
    if (graphics)
        for (const auto& b : o.behaviours()) {
            const Kind kind = kindOf(*b);
            if (kind == Kind::Image) {
                if (!(masking && !mask->showMaskGraphic)) drawImage(static_cast<const Image&>(*b), clip);
            } else if (kind == Kind::Text) {
                drawText(static_cast<const Text&>(*b), clip);
            }
        }
    if (masking)
        if (const RectTransform* rt = ui_.rectOf(o)) {
            const Rect r = rt->rect();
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
        walk(*child, clip, groupAlpha, world);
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

void WidgetPainter::setColour(const glm::vec4& c) {
    for (int k = 0; k < 4; ++k)
        colour_[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

void WidgetPainter::addVertex(glm::vec2 screen, glm::vec2 uv) {
    UiVertex v;
    v.position = screen;
    v.uv = uv;
    std::copy(colour_, colour_ + 4, v.colour);
    out_->vertices.push_back(v);
}

void WidgetPainter::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    out_->indices.push_back(a);
    out_->indices.push_back(b);
    out_->indices.push_back(c);
    out_->commands.back().count += 3;
}

void WidgetPainter::addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo,
                            glm::vec2 uvHi) {
    const auto base = static_cast<std::uint32_t>(out_->vertices.size());
    addVertex(toScreen(world, lo), uvLo);
    addVertex(toScreen(world, {lo.x, hi.y}), {uvLo.x, uvHi.y});
    addVertex(toScreen(world, hi), uvHi);
    addVertex(toScreen(world, {hi.x, lo.y}), {uvHi.x, uvLo.y});
    addTriangle(base, base + 1, base + 2);
    addTriangle(base, base + 2, base + 3);
}

void WidgetPainter::drawImage(const Image& image, const UiClip& clip) {
    // Graphic::visible and drawnAlpha, with the groups' alpha of the walk.
    const float alpha = image.color.a * groupAlpha_;
    if (!image.isActiveAndEnabled() || !(alpha > 0.0f)) return;
    const RectTransform* rt = rect_;
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.size.x == 0.0f || r.size.y == 0.0f) return;
    setColour({image.color.r, image.color.g, image.color.b, alpha});
    // A sprite with a picture uses its own texture; a plain rectangle (or a sprite declared without a
    // picture) draws with the atlas's white patch, in the same batch as text.
    const SpriteAsset* asset = image.sprite.asset();
    const bool pictured = asset && !asset->file.empty();
    const FontFace& plain = fonts_->face("");
    const TextureId texture = pictured ? world_->spriteTexture(asset->name) : fontTexture(plain);
    const glm::vec2 w = plain.whiteUv();
    beginQuads(texture, clip, !pictured);
    const glm::mat4& world = placement_;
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
            addVertex(toScreen(world, c), uvAt(c));
            for (int i = 0; i <= steps; ++i) {
                const float a = start - fill * 2.0f * kPi * static_cast<float>(i) / static_cast<float>(steps);
                const glm::vec2 d{std::cos(a), std::sin(a)};
                // Out from the centre to the rectangle's edge along d.
                const float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
                const glm::vec2 p = c + d * t * r.size;
                addVertex(toScreen(world, p), uvAt(p));
                if (i > 0)
                    addTriangle(centre, centre + static_cast<std::uint32_t>(i),
                                centre + static_cast<std::uint32_t>(i + 1));
            }
            return;
        }
    }
    addQuad(world, lo, hi, uvAt(lo), uvAt(hi));
}

void WidgetPainter::drawText(const Text& text, const UiClip& clip) {
    const float alpha = text.color.a * groupAlpha_;
    if (!text.isActiveAndEnabled() || !(alpha > 0.0f) || text.text.empty() || text.fontSize <= 0) return;
    const RectTransform* rt = rect_;
    if (!rt) return;
    const FontFace& face = fonts_->face(text.font);
    layout_.lay(face, text, rt->rect());
    setColour({text.color.r, text.color.g, text.color.b, alpha});
    beginQuads(fontTexture(face), clip, true);
    const glm::mat4& world = placement_;
    for (const TextLayout::GlyphQuad& q : layout_.quads())
        addQuad(world, q.lo, q.hi, q.uv0, q.uv1);
}
