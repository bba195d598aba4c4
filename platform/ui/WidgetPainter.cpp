/*
 * Rebuilds the widget draw list once per frame. paintOverlay sets the frame's shared state and
 * walks down from each canvas; walk works out an object's placement, rectangle, alpha and clip,
 * leaves them in members, and drawImage and drawText read them there. Both first call beginQuads,
 * which opens or extends a command, and then append vertices and indices counted into the last
 * command, so that order matters. Textures, behaviour kinds and text layouts are kept between
 * frames, while the output pointer is good only during paintOverlay.
 */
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

/**
 * Makes room for `more` elements after the end of `list`, by at least half of what it has: a large block
 * appended to a shorter list would otherwise get exactly its room, and a text typing out would move the
 * whole list every frame.
 */
template <class T> void makeRoom(std::vector<T>& list, std::size_t more) {
    // Does nothing while the room suffices. With 100 elements in a capacity of 100, asking for 10
    // more reserves 200, and asking for 300 more reserves 400.
    if (list.size() + more > list.capacity()) list.reserve(std::max(list.size() + more, list.capacity() * 2));
}

} // namespace

WidgetPainter::WidgetPainter(Engine& engine, Ui& ui) : engine_(engine), ui_(ui) {
    canvases_.reserve(16);
    laid_.reserve(64);
}

// Restarts the text slots at zero, so that a steady frame meets its kept layouts in the same
// order. The plain face is forgotten too and looked up again by the first image that needs it.
void WidgetPainter::paintOverlay(const FrameView& topView, glm::vec2 screen, UiDrawList& out) {
    world_ = &engine_.service<RenderWorld>();
    fonts_ = &engine_.service<FontLibrary>();
    plainFace_ = nullptr;
    out_ = &out;
    screen_ = screen;
    out.clear();
    out.screen = screen;
    worldViewProj_ = topView.viewProj;
    textsDrawn_ = 0;
    for (Canvas* c : ui_.canvasesInOrder(canvases_)) {
        worldCanvas_ = c->worldSpace;
        // A canvas may hang below another object: that object's placement and rectangle are handed
        // to the walk, but the clip starts off and the alpha at 1, so masks and groups above the
        // canvas have no effect here.
        const SceneObject* above = c->object().parent();
        const RectTransform* aboveRect = above ? ui_.rectOf(*above) : nullptr;
        const Rect aboveArea = aboveRect ? aboveRect->rect() : Rect{};
        walk(c->object(), UiClip{}, 1.0f, above ? above->transform.localToWorld() : glm::mat4(1.0f),
             aboveRect ? &aboveArea : nullptr);
    }
    // The list belongs to the caller; nothing that draws may run until the next paintOverlay sets
    // the pointer again.
    out_ = nullptr;
}

TextureId WidgetPainter::fontTexture(const FontFace& face) {
    // The render world's bitmap is told again only when the face was baked again.
    const unsigned char* pixels = face.coverage().data();
    for (const FontTexture& t : fontTextures_)
        if (t.face == &face && t.pixels == pixels && t.generation == face.generation()) return t.id;
    const TextureId id =
        world_->bitmapTexture(&face, pixels, FontFace::size, face.height(), 1, face.generation());
    // A known face with new pixels or a new generation overwrites its entry, so the list holds one
    // entry per face however often it is baked.
    for (FontTexture& t : fontTextures_)
        if (t.face == &face) {
            t = FontTexture{&face, pixels, face.generation(), id};
            return id;
        }
    fontTextures_.push_back(FontTexture{&face, pixels, face.generation(), id});
    return id;
}

// Entries match on the asset's address and its name together: an asset whose name has changed asks
// the render world again and updates its own entry instead of adding a second.
TextureId WidgetPainter::spriteTexture(const SpriteAsset& sprite) {
    for (const SpriteTexture& t : spriteTextures_)
        if (t.sprite == &sprite && t.name == sprite.name) return t.id;
    const TextureId id = world_->spriteTexture(sprite.name);
    for (SpriteTexture& t : spriteTextures_)
        if (t.sprite == &sprite) {
            t.name = sprite.name;
            t.id = id;
            return id;
        }
    spriteTextures_.push_back(SpriteTexture{&sprite, sprite.name, id});
    return id;
}

glm::vec2 WidgetPainter::toScreen(const glm::mat4& world, glm::vec2 local) const {
    const glm::vec4 p = world * glm::vec4(local, 0.0f, 1.0f);
    // Overlay canvases already live in screen units, so the world position is the answer and no
    // camera is involved.
    if (!worldCanvas_) return {p.x, p.y};
    const glm::vec4 clip = worldViewProj_ * p;
    // Keeps the divisor positive, so a point level with the camera or behind it neither divides by
    // zero nor flips sign. On a 1920 by 1080 screen, a divided position of (0, -1) then lands at
    // (960, 0).
    const float w = std::max(clip.w, 1e-4f);
    return {(clip.x / w * 0.5f + 0.5f) * screen_.x, (clip.y / w * 0.5f + 0.5f) * screen_.y};
}

void WidgetPainter::quadCorners(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi,
                                glm::vec2 (&out)[4]) const {
    if (worldCanvas_) {
        out[0] = toScreen(world, lo);
        out[1] = toScreen(world, {lo.x, hi.y});
        out[2] = toScreen(world, hi);
        out[3] = toScreen(world, {hi.x, lo.y});
        return;
    }
    // On the overlay a corner is world * (x, y, 0, 1) as toScreen works it out, from the products of x and y
    // with the first two columns (the third meets z = 0, the fourth w = 1).
    const glm::vec2 x0 = glm::vec2(world[0]) * lo.x, x1 = glm::vec2(world[0]) * hi.x;
    const glm::vec2 y0 = glm::vec2(world[1]) * lo.y, y1 = glm::vec2(world[1]) * hi.y;
    const glm::vec2 at = glm::vec2(world[3]);
    out[0] = (x0 + y0) + at;
    out[1] = (x0 + y1) + at;
    out[2] = (x1 + y1) + at;
    out[3] = (x1 + y0) + at;
}

// The list is searched by type address, and types that are neither image nor text are remembered
// as Other, so failed casts are not repeated either.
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

// The clip and alpha come in by value, so what an object changes reaches its own subtree and not
// its siblings. The members set here are overwritten by the children, so the object's own graphics
// must be drawn before the recursion.
void WidgetPainter::walk(SceneObject& o, UiClip clip, float groupAlpha, const glm::mat4& parentWorld,
                         const Rect* parentRect) {
    // Leaves out the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    const glm::mat4 world = parentWorld * o.transform.localMatrix(); // placed once, for its widgets
    placement_ = world;
    // Kinds by the widget layer's type roles, without a cast per behaviour and frame; the input groups'
    // alpha is carried down the walk (InputGroup::stateFor, without walking up again for every widget), and
    // each rectangle is worked out in its parent's (RectTransform::rect, without walking up either).
    const Mask* mask = nullptr;
    const RectTransform* rt = nullptr;
    constexpr int kFewGraphics = 4;
    const Behaviour* graphics[kFewGraphics];
    int graphicCount = 0;
    bool grouped = false;
    for (const auto& b : o.behaviours()) {
        const unsigned role = ui_.roleOf(b->typeInfo());
        if (!role) continue;
        if ((role & Ui::WidgetRole::rect) && !rt) rt = static_cast<const RectTransform*>(b.get());
        if ((role & Ui::WidgetRole::mask) && !mask) mask = static_cast<const Mask*>(b.get());
        if (role & Ui::WidgetRole::graphic) {
            // The count goes on past the array's end, which is how the drawing below knows that
            // some graphics were not stored and goes through the behaviours again.
            if (graphicCount < kFewGraphics) graphics[graphicCount] = b.get();
            ++graphicCount;
        }
        grouped = grouped || (role & Ui::WidgetRole::group);
    }
    if (grouped) {
        InputGroup::State own;
        // When combineOwn returns false, the object's own alpha replaces the inherited one. With
        // 0.5 inherited and 0.4 of its own, the result is 0.2 if they combine and 0.4 if not.
        groupAlpha = InputGroup::combineOwn(o, own) ? groupAlpha * own.alpha : own.alpha;
    }
    const Rect own = rt ? rt->rectWithin(parentRect ? *parentRect : Rect{}) : Rect{};
    groupAlpha_ = groupAlpha;
    // Without a RectTransform this is null, and both draw methods return early on that instead of
    // using the empty rectangle.
    rect_ = graphicCount > 0 ? rt : nullptr;
    ownRect_ = own;
    const bool masking = mask && mask->enabled();
    const auto draw = [&](const Behaviour& b) {
        const Kind kind = kindOf(b);
        if (kind == Kind::Image) {
            // Hiding the mask graphic suppresses the images on the masking object itself; its
            // texts are still drawn. Either way they use the incoming clip, because the mask
            // narrows it only afterwards.
            if (!(masking && !mask->showMaskGraphic)) drawImage(static_cast<const Image&>(b), clip);
        } else if (kind == Kind::Text) {
            drawText(static_cast<const Text&>(b), clip);
        }
    };
    if (graphicCount <= kFewGraphics)
        for (int i = 0; i < graphicCount; ++i)
            draw(*graphics[i]);
    else
        for (const auto& b : o.behaviours())
            if (ui_.roleOf(b->typeInfo()) & Ui::WidgetRole::graphic) draw(*b);
    if (masking && rt) {
        const Rect& r = own;
        // Takes the box around the four placed corners, since a clip is an upright rectangle: a
        // rotated mask clips to its bounding box, not to its slanted edges.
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
        // A mask wholly outside the inherited clip would give an inverted box. With a clip from 0
        // to 100 and a mask from 150 to 200, lo is 150 and hi is 100; raising hi to 150 leaves an
        // empty box.
        clip.max = glm::max(hi, lo);
    }
    for (SceneObject* child : o.children())
        walk(*child, clip, groupAlpha, world, rt ? &own : nullptr);
}

// Must run before any triangle is added, because triangles are counted into the last command. Two
// clips that are off count as equal whatever their boxes hold.
void WidgetPainter::beginQuads(TextureId texture, const UiClip& clip, bool coverage) {
    const auto first = static_cast<std::uint32_t>(out_->indices.size());
    if (!out_->commands.empty()) {
        const UiCommand& last = out_->commands.back();
        const bool sameClip =
            last.clip.on == clip.on && (!clip.on || (last.clip.min == clip.min && last.clip.max == clip.max));
        if (last.texture == texture && sameClip) return;
        // The last widget opened a command but drew nothing, such as an image with zero fill. Its
        // place is reused, so no empty command stays in the middle of the list.
        if (last.count == 0) {
            out_->commands.back() = UiCommand{texture, coverage, clip, first, 0};
            return;
        }
    }
    out_->commands.push_back(UiCommand{texture, coverage, clip, first, 0});
}

void WidgetPainter::setColour(const glm::vec4& c) {
    // Clamping first keeps the value within a byte, and the added half rounds to nearest: 0.5
    // becomes 128.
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
    // Taken before the vertices are added, as the triangles refer to them by position in the whole
    // list. The two triangles share the diagonal from corner 0 to corner 2.
    const auto base = static_cast<std::uint32_t>(out_->vertices.size());
    glm::vec2 corners[4];
    quadCorners(world, lo, hi, corners);
    addVertex(corners[0], uvLo);
    addVertex(corners[1], {uvLo.x, uvHi.y});
    addVertex(corners[2], uvHi);
    addVertex(corners[3], {uvHi.x, uvLo.y});
    addTriangle(base, base + 1, base + 2);
    addTriangle(base, base + 2, base + 3);
}

void WidgetPainter::drawImage(const Image& image, const UiClip& clip) {
    // Graphic::visible and drawnAlpha, with the groups' alpha of the walk.
    const float alpha = image.color.a * groupAlpha_;
    // Written as a negated comparison so that an alpha that is not a number is skipped as well.
    if (!image.isActiveAndEnabled() || !(alpha > 0.0f)) return;
    if (!rect_) return;
    const Rect r = ownRect_;
    // An empty rectangle has nothing to show, and the picture coordinates below divide by its
    // size.
    if (r.size.x == 0.0f || r.size.y == 0.0f) return;
    setColour({image.color.r, image.color.g, image.color.b, alpha});
    // A sprite with a picture uses its own texture; a plain rectangle (or a sprite declared without a
    // picture) draws with the atlas's white patch, in the same batch as text.
    const SpriteAsset* asset = image.sprite.asset();
    const bool pictured = asset && !asset->file.empty();
    if (!plainFace_) plainFace_ = &fonts_->face("");
    const FontFace& plain = *plainFace_;
    const TextureId texture = pictured ? spriteTexture(*asset) : fontTexture(plain);
    const glm::vec2 w = plain.whiteUv();
    beginQuads(texture, clip, !pictured);
    const glm::mat4& world = placement_;
    // Picture UVs: the top row of the file is v = 0.
    const auto uvAt = [&](glm::vec2 local) {
        if (!pictured) return w;
        // Measured against the full rectangle, not the filled part, so a partial fill crops the
        // picture instead of squeezing it: a horizontal fill of 0.25 from origin 0 shows u from 0
        // to 0.25.
        const glm::vec2 f = (local - r.min) / r.size;
        return glm::vec2(f.x, 1.0f - f.y);
    };
    glm::vec2 lo = r.min, hi = r.max();
    if (image.type == Image::Type::Filled) {
        const float fill = image.drawnFill();
        if (fill <= 0.0f) return;
        // Origin 1 keeps the right or top edge fixed, other origins the left or bottom one. A
        // width of 200 filled to 0.25 leaves 50 units at that edge.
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
            // A step spans at most 1/64 of a turn: a fill of 0.25 takes 16 steps, and a tiny one
            // still takes 2.
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 64.0f)));
            const auto centre = static_cast<std::uint32_t>(out_->vertices.size());
            addVertex(toScreen(world, c), uvAt(c));
            for (int i = 0; i <= steps; ++i) {
                const float a = start - fill * 2.0f * kPi * static_cast<float>(i) / static_cast<float>(steps);
                const glm::vec2 d{std::cos(a), std::sin(a)};
                // Out from the centre to the rectangle's edge along d.
                const float t = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
                // The factor t brings the direction to the edge of a unit square, and the size
                // stretches that to the rectangle. At 45 degrees d is about (0.707, 0.707) and t
                // about 0.707, which gives (0.5, 0.5), the corner.
                const glm::vec2 p = c + d * t * r.size;
                addVertex(toScreen(world, p), uvAt(p));
                // The first rim point only opens the fan; each later one closes a triangle with
                // the point before it, so i = 1 joins centre, centre + 1 and centre + 2.
                if (i > 0)
                    addTriangle(centre, centre + static_cast<std::uint32_t>(i),
                                centre + static_cast<std::uint32_t>(i + 1));
            }
            return;
        }
    }
    // Reached by plain images, by straight fills with their trimmed corners, and by a radial fill
    // that is complete and so needs no fan.
    addQuad(world, lo, hi, uvAt(lo), uvAt(hi));
}

void WidgetPainter::drawText(const Text& text, const UiClip& clip) {
    const float alpha = text.color.a * groupAlpha_;
    if (!text.isActiveAndEnabled() || !(alpha > 0.0f) || text.text.empty() || text.fontSize <= 0) return;
    if (!rect_) return;
    // The slot list grows before the reference is taken, since growing may move the slots. A text
    // that appears early in the order shifts those after it to other slots, and they lay out again
    // where their inputs differ.
    if (textsDrawn_ == laid_.size()) laid_.emplace_back();
    LaidText& laid = laid_[textsDrawn_++];
    const FontFace& face = laid.face && laid.font == text.font ? *laid.face : fonts_->face(text.font);
    const Rect& rect = ownRect_;
    // The generation is compared as well as the address, because a face baked again keeps its
    // address while its glyphs may have moved in the bitmap.
    if (laid.face != &face || laid.generation != face.generation() || laid.fontSize != text.fontSize ||
        laid.alignment != static_cast<int>(text.alignment) || laid.rect != rect || laid.string != text.text) {
        laid.face = &face;
        laid.font = text.font;
        laid.generation = face.generation();
        laid.string = text.text;
        laid.fontSize = text.fontSize;
        laid.alignment = static_cast<int>(text.alignment);
        laid.rect = rect;
        layout_.lay(face, text, rect);
        // A text typing out grows by a glyph at a time: its room grows by halves, not by the glyph.
        const std::vector<TextLayout::GlyphQuad>& quads = layout_.quads();
        laid.quads.clear();
        makeRoom(laid.quads, quads.size());
        laid.quads.assign(quads.begin(), quads.end());
        // New quads make the kept vertices stale even when the placement and colour are unchanged.
        laid.placed = false;
    }
    setColour({text.color.r, text.color.g, text.color.b, alpha});
    beginQuads(fontTexture(face), clip, true);
    const glm::mat4& world = placement_;
    // The camera and screen size count only for world-space canvases, so overlay text keeps its
    // vertices while the camera moves.
    const bool samePlace = laid.placed && laid.world == world && laid.worldCanvas == worldCanvas_ &&
                           (!worldCanvas_ || (laid.viewProj == worldViewProj_ && laid.screen == screen_));
    if (!samePlace || !std::equal(colour_, colour_ + 4, laid.colour)) {
        laid.placed = true;
        laid.world = world;
        laid.worldCanvas = worldCanvas_;
        laid.viewProj = worldViewProj_;
        laid.screen = screen_;
        std::copy(colour_, colour_ + 4, laid.colour);
        laid.vertices.clear();
        makeRoom(laid.vertices, laid.quads.size() * 4);
        laid.vertices.resize(laid.quads.size() * 4);
        UiVertex* v = laid.vertices.data();
        for (const TextLayout::GlyphQuad& q : laid.quads) {
            glm::vec2 corners[4];
            quadCorners(world, q.lo, q.hi, corners);
            const glm::vec2 uvs[4] = {q.uv0, {q.uv0.x, q.uv1.y}, q.uv1, {q.uv1.x, q.uv0.y}};
            for (int k = 0; k < 4; ++k, ++v) {
                v->position = corners[k];
                v->uv = uvs[k];
                std::copy(colour_, colour_ + 4, v->colour);
            }
        }
    }
    // The kept vertices, and two triangles for each quad of them.
    const auto base = static_cast<std::uint32_t>(out_->vertices.size());
    makeRoom(out_->vertices, laid.vertices.size());
    out_->vertices.insert(out_->vertices.end(), laid.vertices.begin(), laid.vertices.end());
    const std::size_t first = out_->indices.size();
    makeRoom(out_->indices, laid.quads.size() * 6);
    out_->indices.resize(first + laid.quads.size() * 6);
    // Fetched after the resize, which may move the list. With base 100, the third quad starts at
    // vertex 108 and writes 108, 109, 110, 108, 110, 111.
    std::uint32_t* index = out_->indices.data() + first;
    for (std::uint32_t q = 0; q < laid.quads.size(); ++q, index += 6) {
        const std::uint32_t at = base + q * 4;
        index[0] = at;
        index[1] = at + 1;
        index[2] = at + 2;
        index[3] = at;
        index[4] = at + 2;
        index[5] = at + 3;
    }
    // The indices were written directly and not through addTriangle, so the command's count has to
    // be raised here by the same amount.
    out_->commands.back().count += static_cast<std::uint32_t>(laid.quads.size() * 6);
}
