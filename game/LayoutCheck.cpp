/*
 * Puts a scene into the states a player can reach, lays each out at several screen sizes, and
 * reports widgets that are hard to touch and texts that are hard to read. checkBuildListLayout
 * loads the scenes, checkScene steps through the states and sizes, and for each pair `gather`
 * flattens the overlay into a Screen whose items Checker then judges. The items must stay in
 * drawing order, since both the contrast and the covering tests take a later item to lie on top.
 * Decoded sprites are shared through one cache, and equal findings from several scenes are merged
 * at the end.
 */
#include "game/LayoutCheck.h"

#include "flow/GameMenuManager.h"
#include "flow/GamePlayControl.h"
#include "flow/Menu.h"
#include "flow/OptionsPanel.h"
#include "flow/SaveOption.h"
#include "frontend/MenuManagerNew.h"
#include "missions/TypeWriter.h"
#include "platform/content/ImageLimits.h"
#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <functional>
#include <glm/common.hpp>
#include <map>
#include <memory>
#include <stb_image.h>

namespace {

/** A widget's box on screen, in pixels (origin lower-left). */
struct Box {
    glm::vec2 lo{0.0f}, hi{0.0f};
    glm::vec2 size() const { return hi - lo; }
    glm::vec2 centre() const { return (lo + hi) * 0.5f; }
    // The edges count as inside.
    bool contains(glm::vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};

// Encloses all four corners, so a turned rectangle gets its upright bounds, which are larger than
// itself. World x and y are taken as pixels, which fits the overlay canvases that `gather` picks.
Box screenBox(const RectTransform& rt) {
    glm::vec3 corners[4];
    rt.worldCorners(corners);
    Box b{glm::vec2(corners[0]), glm::vec2(corners[0])};
    for (const glm::vec3& c : corners) {
        b.lo = glm::min(b.lo, glm::vec2(c));
        b.hi = glm::max(b.hi, glm::vec2(c));
    }
    return b;
}

std::string sizeName(glm::vec2 s) {
    return fmt::format("{}x{}", static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
}

/** The decoded pixels of the sprites, read once per check. */
struct SpritePixels {
    // `rgba` holds four bytes per pixel, top row first, and stays empty when the picture could not
    // be read or decoded.
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// Keeps pictures by file name for as long as it lives. It holds a reference to the content reader,
// so it must not outlive the engine.
class SpriteCache {
public:
    explicit SpriteCache(const ContentReader& content) : content_(content) {}

    /** The sprite's colour at (fx, fy) of its picture (0 ... 1 from the lower-left), or white. */
    glm::vec4 sample(const SpriteAsset* asset, glm::vec2 f) {
        // White leaves the image's own colour unchanged when the two are multiplied.
        if (!asset || asset->file.empty()) return glm::vec4(1.0f);
        auto it = pixels_.find(asset->file);
        if (it == pixels_.end()) {
            auto p = std::make_unique<SpritePixels>();
            std::string bytes, why;
            // The header is judged before decoding, so a picture refused there is not handed to
            // stb_image at all.
            if (content_.readText(asset->file, bytes, why) && checkImageHeader(bytes, why)) {
                int channels = 0;
                // The last argument asks for four channels whatever the file holds, which is what
                // the size sum and the pixel index below count on.
                unsigned char* data = stbi_load_from_memory(
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                    &p->width, &p->height, &channels, 4);
                if (data) {
                    p->rgba.assign(data, data + static_cast<std::size_t>(p->width) * p->height * 4);
                    stbi_image_free(data);
                }
            }
            // A failed picture is stored as well, with no pixels, so that it is tried only once.
            it = pixels_.emplace(asset->file, std::move(p)).first;
        }
        const SpritePixels& p = *it->second;
        if (p.rgba.empty()) return glm::vec4(1.0f);
        // The clamp is for the far edge: in a picture 64 wide, f.x = 1 gives column 64, one too
        // many, and becomes 63.
        const int x = std::clamp(static_cast<int>(f.x * static_cast<float>(p.width)), 0, p.width - 1);
        // Rows are stored from the top while f.y rises from the bottom, hence the flip: with 64
        // rows, f.y = 1 gives row 0, and f.y = 0 gives 64, clamped to 63.
        const int y =
            std::clamp(static_cast<int>((1.0f - f.y) * static_cast<float>(p.height)), 0, p.height - 1);
        const unsigned char* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        return glm::vec4(px[0], px[1], px[2], px[3]) / 255.0f;
    }

private:
    const ContentReader& content_;
    std::map<std::string, std::unique_ptr<SpritePixels>> pixels_;
};

/** What a text shows once typed out: a typewriter's whole message, else the text itself. */
const std::string& finalText(const Text& text) {
    // A message no longer than the present text adds nothing, so the text itself is taken. The
    // reference points into the component and is good only while that stays unchanged.
    if (const TypeWriter* typing = text.object().get<TypeWriter>())
        if (typing->message.size() > text.text.size()) return typing->message;
    return text.text;
}

/** One image or text of the overlay, in the order the widgets are drawn. */
struct Drawn {
    // An item in the list has either `image` or `text` set, not both. `clip` means something only
    // when `clipped` is true.
    const Image* image = nullptr;
    const Text* text = nullptr;
    Box box;
    Box clip;
    bool clipped = false;
};

struct Screen {
    glm::vec2 size{0.0f};
    std::vector<Drawn> drawn;
    std::vector<SceneObject*> widgets; // objects that take a finger, reachable or not
};

// Visits an object before its children and the children in order, which gives the drawing order.
// `clip` is passed by value, so a mask narrows it for its own subtree and leaves the siblings
// alone.
void walk(const Ui& ui, SceneObject& o, Drawn clip, Screen& screen) {
    // An inactive object ends the walk for everything below it too.
    if (!o.activeInHierarchy() || o.isDestroying()) return;
    const RectTransform* rt = ui.rectOf(o);
    const Mask* mask = o.get<Mask>();
    const bool masking = mask && mask->enabled();
    bool widget = false;
    for (const auto& b : o.behaviours()) {
        if (!b->isActiveAndEnabled()) continue;
        // One enabled behaviour that handles a press, a release or a drag makes the object a
        // widget; one that only reacts to a pointer passing over does not.
        if (b->typeInfo().pointerHooks &
            (PointerHooks::press | PointerHooks::release | PointerHooks::anyDrag))
            widget = true;
        if (!rt) continue;
        // The copy brings along the window of the masks further up. The object's own mask is added
        // after this loop, so it does not clip its own graphic.
        Drawn d = clip;
        d.box = screenBox(*rt);
        if (const auto* image = dynamic_cast<const Image*>(b.get())) {
            // A mask that hides its graphic draws nothing itself but still clips its children
            // below.
            if (!image->visible() || (masking && !mask->showMaskGraphic)) continue;
            d.image = image;
            screen.drawn.push_back(d);
        } else if (const auto* text = dynamic_cast<const Text*>(b.get())) {
            // The finished text is tested, not the present one, so a typewriter that has not begun
            // is still checked.
            if (!text->visible() || finalText(*text).empty() || text->fontSize <= 0) continue;
            d.text = text;
            screen.drawn.push_back(d);
        }
    }
    if (widget && rt) {
        // Only what a finger can work: not under a group that lets hits through or takes no input.
        const InputGroup::State group = InputGroup::stateFor(o);
        if (group.blocksRaycasts && group.interactable && group.alpha > 0.0f) screen.widgets.push_back(&o);
    }
    if (masking && rt) {
        const Box b = screenBox(*rt);
        if (clip.clipped) {
            clip.clip.lo = glm::max(clip.clip.lo, b.lo);
            // The upper corner is held at or above the lower one, so windows that do not meet give
            // an empty box: 0 to 100 cut with 150 to 200 becomes 150 to 150, not 150 to 100.
            clip.clip.hi = glm::max(glm::min(clip.clip.hi, b.hi), clip.clip.lo);
        } else {
            clip.clip = b;
        }
        clip.clipped = true;
    }
    for (SceneObject* child : o.children())
        walk(ui, *child, clip, screen);
}

/** The widgets of the screen overlay in the order they are drawn (canvases by sorting order). */
Screen gather(Engine& engine) {
    Ui& ui = engine.service<Ui>();
    Screen screen;
    screen.size = ui.screenSize();
    std::vector<Canvas*> canvases;
    engine.findAll<Canvas>(canvases);
    std::vector<Canvas*> roots;
    for (Canvas* c : canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas() && !c->worldSpace) roots.push_back(c);
    // A stable sort keeps canvases of equal sorting order in the order they were found.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : roots)
        walk(ui, c->object(), Drawn{}, screen);
    return screen;
}

// An object does not count as its own ancestor.
bool isAncestor(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* o = b.parent(); o; o = o->parent())
        if (o == &a) return true;
    return false;
}

/** True when a finger at the widget's centre reaches it (not covered, masked out or blocked). */
bool reachable(const Ui& ui, SceneObject& widget, glm::vec2 at) {
    const UiHit hit = ui.hitTest(at);
    if (!hit || !hit.takesInput) return false;
    // A hit on a child, such as a button's label, counts as reaching the widget.
    if (hit.object == &widget || isAncestor(widget, *hit.object)) return true;
    // Otherwise the handler the Ui finds for the hit object decides, asked with the same three
    // hooks by which `walk` chose the widgets.
    return Ui::handlerFor(*hit.object, PointerHooks::press | PointerHooks::release | PointerHooks::anyDrag) ==
           &widget;
}

// Undoes the sRGB encoding of one channel from 0 to 1, since light adds up only in linear values:
// 0.5 becomes about 0.21.
float linear(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so black gives 0 and white gives 1.
float luminance(const glm::vec3& c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Judges one state at one screen size. It holds references to its caller's objects and is filled
// by position in `check`, so the order of the fields matters there.
struct Checker {
    Engine& engine;
    const std::string& file;
    const std::string& state;
    std::vector<std::string>& problems;
    SpriteCache& sprites;
    Screen screen;
    float points = 1.0f; // screen pixels per point
    TextLayout layout;
    int found = 0;

    void report(const SceneObject& o, const std::string& rule, const std::string& what) {
        // The line has to begin with the file name: checkBuildListLayout cuts off that many
        // characters to compare findings between scenes. Texts that vary belong in double quotes,
        // which it leaves out as well.
        problems.push_back(fmt::format("{}: {}: {}: {} ({} at {})", file, o.path(), rule, what, state,
                                       sizeName(screen.size)));
        ++found;
    }

    // Tests each widget on its own first, then compares those that can be reached pair by pair.
    void widgets() {
        const Ui& ui = engine.service<Ui>();
        std::vector<std::pair<SceneObject*, Box>> reached;
        for (SceneObject* w : screen.widgets) {
            // This is not null, because `walk` lists only widgets that have a rectangle.
            const RectTransform* rt = ui.rectOf(*w);
            const Box b = screenBox(*rt);
            // A widget whose centre lies outside is tested at the nearest point on the screen, so
            // that it still gets as far as the off-screen test below. On a screen 1280 wide the
            // last such x is 1279.
            const glm::vec2 at = glm::clamp(b.centre(), glm::vec2(0.0f), screen.size - 1.0f);
            if (!reachable(ui, *w, at)) {
                // Hidden under a panel that covers the screen is by design; under a smaller widget it is not.
                const UiHit hit = ui.hitTest(at);
                // With nothing hit there is no cover to name, so the widget is passed over.
                if (!hit) continue;
                bool panel = false;
                // Climbs from the hit object in search of a panel that fills the screen. It stops
                // at the widget or at an ancestor they share, because a full-screen parent of both
                // says nothing about one hiding the other.
                for (SceneObject* o = hit.object; o && !panel && o != w && !isAncestor(*o, *w);
                     o = o->parent())
                    if (const RectTransform* over = ui.rectOf(*o)) {
                        const glm::vec2 cover = screenBox(*over).size();
                        panel = cover.x >= screen.size.x - 1.0f && cover.y >= screen.size.y - 1.0f;
                    }
                if (!panel)
                    report(*w, "overlap", fmt::format("covered by {} at its centre", hit.object->path()));
                continue;
            }
            // Only widgets that get here join the pair test, so one hidden under a panel does not
            // count as overlapping the panel's buttons.
            reached.emplace_back(w, b);
            if (b.lo.x < -0.5f || b.lo.y < -0.5f || b.hi.x > screen.size.x + 0.5f ||
                b.hi.y > screen.size.y + 0.5f)
                report(*w, "off screen",
                       fmt::format("spans ({:.0f}, {:.0f}) to ({:.0f}, {:.0f}) of a {} screen", b.lo.x,
                                   b.lo.y, b.hi.x, b.hi.y, sizeName(screen.size)));
            // Sizes are compared in points so that the limit means the same at each resolution:
            // with 2 pixels to a point, a button 80 pixels wide is 40 points. The small allowance
            // absorbs rounding.
            const glm::vec2 pt = b.size() / points;
            if (pt.x < minTouchPoints - 0.01f || pt.y < minTouchPoints - 0.01f)
                report(*w, "touch target",
                       fmt::format("{:.0f} x {:.0f} points ({} pixels), less than {:.0f} x {:.0f}", pt.x,
                                   pt.y, sizeName(b.size()), minTouchPoints, minTouchPoints));
        }
        for (std::size_t i = 0; i < reached.size(); ++i)
            for (std::size_t j = i + 1; j < reached.size(); ++j) {
                const auto& [a, ab] = reached[i];
                const auto& [b, bb] = reached[j];
                // A widget naturally lies over its own ancestor, so such pairs are left out.
                if (isAncestor(*a, *b) || isAncestor(*b, *a)) continue;
                // The width and height of the shared area: spans 0 to 100 and 90 to 200 share 10,
                // while spans that lie apart give a negative number. Both must exceed half a
                // pixel, so widgets that merely touch pass.
                const glm::vec2 overlap = glm::min(ab.hi, bb.hi) - glm::max(ab.lo, bb.lo);
                if (overlap.x > 0.5f && overlap.y > 0.5f)
                    report(*a, "overlap", fmt::format("with {} by {} pixels", b->path(), sizeName(overlap)));
            }
    }

    /** The colour drawn at `p` by the images before draw item `upTo`, over a 3D view of colour `base`. */
    glm::vec3 behind(std::size_t upTo, glm::vec2 p, glm::vec3 base) {
        // Paints in drawing order, mixing each image over the result so far. Texts are skipped, so
        // a text is judged against pictures alone.
        glm::vec3 c = base;
        for (std::size_t k = 0; k < upTo; ++k) {
            const Drawn& d = screen.drawn[k];
            if (!d.image || !d.box.contains(p) || (d.clipped && !d.clip.contains(p))) continue;
            const RectTransform* rt = d.image->rectTransform();
            glm::vec2 local;
            // The box above is only the upright bound, so the point is also taken into the image's
            // own space, where a turned rectangle can be tested exactly.
            if (!screenPointToLocalPoint(*rt, p, nullptr, local)) continue;
            const Rect r = rt->rect();
            if (r.size.x <= 0.0f || r.size.y <= 0.0f) continue;
            // The place within the rectangle as a fraction: with a left edge at -50 and a width of
            // 200, a local x of 0 gives 0.25.
            const glm::vec2 f = (local - r.min) / r.size;
            if (f.x < 0.0f || f.x > 1.0f || f.y < 0.0f || f.y > 1.0f) continue;
            const Image& im = *d.image;
            if (im.type == Image::Type::Filled) {
                const float fill = im.drawnFill();
                const float along = im.fillMethod == Image::FillMethod::Horizontal ? f.x
                                    : im.fillMethod == Image::FillMethod::Vertical ? f.y
                                                                                   : 0.0f;
                // Origin 1 fills from the far end. With a fill of 0.3 and f.x = 0.8, origin 0
                // leaves the point empty as 0.8 > 0.3, while origin 1 measures 0.2 and paints it.
                const float from = im.fillOrigin == 1 ? 1.0f - along : along;
                // No angle is worked out for a radial fill: it counts as drawn only when it is
                // full.
                if (im.fillMethod == Image::FillMethod::Radial ? fill < 1.0f : from > fill) continue;
            }
            const glm::vec4 texel = sprites.sample(im.sprite.asset(), f);
            const glm::vec4 colour = im.color * texel;
            const float a = std::clamp(texel.a * im.drawnAlpha(), 0.0f, 1.0f);
            c = glm::mix(c, glm::vec3(colour), a);
        }
        return c;
    }

    /** True when an opaque image drawn after item `k` hides the point `p`. */
    bool coveredAfter(std::size_t k, glm::vec2 p) {
        // Errs towards not covered: a missed cover only means that one more point is sampled.
        for (std::size_t j = k + 1; j < screen.drawn.size(); ++j) {
            const Drawn& d = screen.drawn[j];
            if (!d.image || !d.box.contains(p) || (d.clipped && !d.clip.contains(p))) continue;
            // A picture may have transparent parts, so an image with a sprite file is not taken to
            // hide anything.
            if (d.image->sprite.asset() && !d.image->sprite.asset()->file.empty()) continue;
            if (d.image->type == Image::Type::Filled && d.image->drawnFill() < 1.0f) continue;
            if (d.image->color.a * d.image->drawnAlpha() >= 0.99f) return true;
        }
        return false;
    }

    void texts() {
        // The colour of the 3D view is not known here, so each text is tried over white and over
        // black and the worse result counts. Where an opaque image lies behind the text, both give
        // the same.
        const glm::vec3 bases[] = {glm::vec3(1.0f), glm::vec3(0.0f)};
        for (std::size_t k = 0; k < screen.drawn.size(); ++k) {
            const Drawn& d = screen.drawn[k];
            if (!d.text) continue;
            const Text& t = *d.text;
            const RectTransform* rt = t.rectTransform();
            const Rect r = rt->rect();
            const std::string& shown = finalText(t);
            // The one layout object is laid out anew for each text, so the bounds and lines read
            // below belong to this text until the next turn. The finished message is laid out, so
            // a typewriter's text must fit when complete.
            layout.lay(engine.service<FontLibrary>().face(t.font), shown, t.fontSize, t.alignment, r);
            // Glyphs leaving the rectangle (more lines than fit in its height) or the screen.
            const Rect lines = layout.bounds();
            const glm::mat4 world = rt->object().transform.localToWorld();
            // Takes the line bounds from the text's own units to pixels. The corners are sorted
            // again afterwards because a flipped or turned text can swap them.
            const glm::vec2 lo = glm::vec2(world * glm::vec4(lines.min, 0.0f, 1.0f));
            const glm::vec2 hi = glm::vec2(world * glm::vec4(lines.max(), 0.0f, 1.0f));
            const Box glyphs{glm::min(lo, hi), glm::max(lo, hi)};
            const float slack = 0.5f;
            // A text scrolled out of its mask's window is not seen at all.
            if (d.clipped && (glyphs.hi.x <= d.clip.lo.x || glyphs.lo.x >= d.clip.hi.x ||
                              glyphs.hi.y <= d.clip.lo.y || glyphs.lo.y >= d.clip.hi.y))
                continue;
            // Lines count whole in height; across, what the glyphs cover (trailing spaces draw nothing).
            const Rect ink = layout.inkBounds();
            // This compares in the text's own units, whereas the mask and screen tests below
            // compare pixels.
            const bool fits = lines.min.y >= r.min.y - slack && lines.max().y <= r.max().y + slack &&
                              ink.min.x >= r.min.x - slack && ink.max().x <= r.max().x + slack;
            // The tests form a chain, so a text gets at most one finding about its place, and
            // overflowing its rectangle comes first.
            if (!fits)
                report(t.object(), "text",
                       fmt::format("\"{}\" takes {} line{} of {} units, more than its {} rectangle",
                                   shown.substr(0, 40), layout.lines().size(),
                                   layout.lines().size() == 1 ? "" : "s", sizeName(lines.size),
                                   sizeName(r.size)));
            else if (d.clipped && (glyphs.lo.x < d.clip.lo.x - slack || glyphs.lo.y < d.clip.lo.y - slack ||
                                   glyphs.hi.x > d.clip.hi.x + slack || glyphs.hi.y > d.clip.hi.y + slack))
                report(t.object(), "text", fmt::format("\"{}\" is cut off by its mask", shown.substr(0, 40)));
            else if (glyphs.lo.x < -slack || glyphs.lo.y < -slack || glyphs.hi.x > screen.size.x + slack ||
                     glyphs.hi.y > screen.size.y + slack)
                report(t.object(), "text", fmt::format("\"{}\" runs off the screen", shown.substr(0, 40)));
            // Contrast, sampled where the glyphs are: the middle and both ends of the text's box.
            float worst = 1e9f;
            // Glyphs from x = 100 to 300 are sampled at 130, 200 and 270, at middle height. Points
            // outside the mask or under an opaque image are left out, as nobody sees the text
            // there.
            for (float fx : {0.15f, 0.5f, 0.85f}) {
                const glm::vec2 p{glm::mix(glyphs.lo.x, glyphs.hi.x, fx), glyphs.centre().y};
                if ((d.clipped && !d.clip.contains(p)) || coveredAfter(k, p)) continue;
                for (const glm::vec3& base : bases) {
                    const glm::vec3 back = behind(k, p, base);
                    // A faded text is mixed with what lies behind it first, so low alpha lowers
                    // its contrast as it does on screen.
                    const glm::vec3 ink =
                        glm::mix(back, glm::vec3(t.color), std::clamp(t.drawnAlpha(), 0.0f, 1.0f));
                    worst = std::min(worst, contrastRatio(ink, back));
                }
            }
            // The start value of 1e9 remains when no point could be sampled; the first test keeps
            // such a text from being judged.
            if (worst < 1e8f && worst < minContrast - 0.005f)
                report(t.object(), "contrast",
                       fmt::format("\"{}\" stands out {:.1f}:1 from what is behind it, less than {:.1f}:1",
                                   shown.substr(0, 40), worst, minContrast));
        }
    }
};

/** A state a player can reach, and how to put the scene in it. */
struct State {
    std::string name;
    // Runs long after the list is built, so what it captures from the scene is held by Ref and
    // tested before use.
    std::function<void()> enter;
};

// Hides the others before showing the chosen one. With an empty `shown`, all of them end up
// hidden.
void showOnly(const std::vector<Ref<SceneObject>>& all, const Ref<SceneObject>& shown) {
    for (const Ref<SceneObject>& o : all)
        if (o && o.get() != shown.get()) o->setActive(false);
    if (shown) shown->setActive(true);
}

// Builds the list from whichever managers the scene has. The order matters: entry 0 is the scene's
// starting view and the pause panel is entry 1 in a level, and the options state further down
// picks its background by those positions.
std::vector<State> statesOf(Engine& engine) {
    std::vector<State> states{{"as loaded", [] {}}};
    if (GamePlayControl* level = engine.findFirst<GamePlayControl>()) {
        states[0].name = "gameplay";
        const Ref<GamePlayControl> g(level);
        // Each state starts from the gameplay panel with the loading overlay hidden.
        const auto panel = [&engine, g](Ref<Menu> GamePlayControl::*which, bool loading = false) {
            // The panel is given as a pointer to a member and looked up on entering. If it or the
            // menu manager is missing, entering changes nothing.
            return [&engine, g, which, loading] {
                if (!g || !g->menuManager || !((*g).*which)) return;
                g->menuManager->ChangeMenu(*((*g).*which));
                // Set in both directions, because an earlier state may have left the overlay
                // showing.
                if (g->Loading_gameObj) g->Loading_gameObj->setActive(loading);
                // The level stands still under the panel, while fades on unscaled time go on.
                engine.clock.setTimeScale(GamePlayControl::frozenTimeScale);
            };
        };
        states.push_back({"pause", panel(&GamePlayControl::pausePanel)});
        states.push_back({"game over", panel(&GamePlayControl::gameOverPanel)});
        states.push_back({"level clear", panel(&GamePlayControl::levelClearPanel)});
        states.push_back({"loading", panel(&GamePlayControl::pausePanel, true)});
    }
    // Any other scene with switched panels: each panel in turn.
    GameMenuManager* switcher = engine.findFirst<GameMenuManager>();
    // A level has a panel switcher too, but its panels are already listed above.
    if (switcher && !engine.findFirst<GamePlayControl>()) {
        const Ref<GameMenuManager> m(switcher);
        std::vector<Menu*> menus;
        engine.findAll<Menu>(menus);
        for (Menu* menu : menus) {
            // The default panel is left to the "as loaded" state.
            if (menu == switcher->defaultMenu.get()) continue;
            const Ref<Menu> panel(menu);
            states.push_back({"panel " + menu->object().name, [m, panel] {
                                  if (m && panel) m->ChangeMenu(*panel);
                              }});
        }
    }
    if (MenuManagerNew* hub = engine.findFirst<MenuManagerNew>()) {
        const Ref<MenuManagerNew> h(hub);
        const auto screens = [h] {
            return std::vector<Ref<SceneObject>>{h->main_Screne_UI, h->Level_selection_Screne_UI,
                                                 h->Store_Screne_UI, h->Loading_Screne_UI};
        };
        const auto mainWith = [h, screens](bool owned) {
            return [h, screens, owned] {
                if (!h) return;
                showOnly(screens(), h->main_Screne_UI);
                // The two buttons are switched directly, so both looks can be checked without
                // writing any ownership to the store.
                if (h->Drive_Vehicle_btn) h->Drive_Vehicle_btn->setActive(owned);
                if (h->Lock_Vehicle_btn) h->Lock_Vehicle_btn->setActive(!owned);
            };
        };
        // Replaces the first entry instead of adding one, which keeps the main screen at position
        // 0.
        states[0] = {"main screen with DRIVE", mainWith(true)};
        states.push_back({"main screen with BUY", mainWith(false)});
        states.push_back({"level pages", [h, screens] {
                              if (h) showOnly(screens(), h->Level_selection_Screne_UI);
                          }});
        states.push_back({"store", [h, screens] {
                              if (h) showOnly(screens(), h->Store_Screne_UI);
                          }});
        states.push_back({"loading", [h, screens] {
                              if (h) showOnly(screens(), h->Loading_Screne_UI);
                          }});
    }
    // The options screen, reached from the pause panel and from the hub: over the pause panel in a level,
    // over the main screen in the hub; every other state starts with it closed.
    if (OptionsPanel* options = engine.findFirst<OptionsPanel>()) {
        const Ref<OptionsPanel> o(options);
        // Each state is wrapped in a function that closes the options first. The old function is
        // copied into `then` before the new one replaces it, so the call does not lead back to
        // itself.
        for (State& s : states)
            s.enter = [o, then = s.enter] {
                if (o) o->Close();
                then();
            };
        const std::size_t under =
            engine.findFirst<GamePlayControl>() ? 1 : 0; // the pause panel, or the main screen
        // Laid out as the browser shows it, with the Export save and Import save row, which only an app
        // that offers save files shows.
        Device& device = engine.service<Device>();
        // A second wrapping, run before the first: it takes the save handlers away so that the
        // other states are laid out without the save row.
        for (State& s : states)
            s.enter = [&device, then = s.enter] {
                device.setSaveFiles({});
                then();
            };
        // The copied background state is already wrapped, so it clears the save handlers and
        // closes the options. The handlers are therefore set after it, and the screen opens last.
        states.push_back({"options", [o, &device, then = states[under].enter] {
                              then();
                              device.setSaveFiles({[] {}, [] {}});
                              if (o) o->Open();
                              // The message of a refused import, as long as one gets.
                              if (SaveOption* save = o ? o->object().getInChildren<SaveOption>() : nullptr)
                                  if (Text* t = save->message.get())
                                      t->text = "Not imported: the save file is of version 3; this game "
                                                "reads versions 1 to 2";
                          }});
    }
    return states;
}

int check(Engine& engine, const std::string& file, const std::string& state,
          std::vector<std::string>& problems, SpriteCache& sprites) {
    Checker c{engine, file, state, problems, sprites, gather(engine), 1.0f, {}, 0};
    // The geometric mean of the two scales against 1280 x 720: 2560 x 1440 gives 2 pixels to a
    // point, and 2400 x 1080 gives the root of 1.875 * 1.5, about 1.68.
    c.points = std::sqrt((c.screen.size.x / 1280.0f) * (c.screen.size.y / 720.0f));
    c.widgets();
    c.texts();
    return c.found;
}

int checkScene(Engine& engine, const std::string& file, std::vector<std::string>& problems,
               SpriteCache& sprites) {
    Ui& ui = engine.service<Ui>();
    const glm::vec2 was = ui.screenSize();
    int found = 0;
    for (const State& s : statesOf(engine)) {
        // Each state is entered at the original screen size and then stays in place while the
        // sizes are tried.
        s.enter();
        // Panels fade in on unscaled time: let them finish before looking.
        for (int i = 0; i < 30; ++i)
            engine.runFrame(1.0f / 60.0f);
        for (const glm::ivec2 size : layoutSizes) {
            ui.setScreenSize(glm::vec2(size));
            // One frame lets the layout follow the new size before it is measured.
            engine.runFrame(1.0f / 60.0f);
            found += check(engine, file, s.name, problems, sprites);
        }
        // Put back before the next state is entered, and so also for the caller at the end.
        ui.setScreenSize(was);
    }
    return found;
}

} // namespace

// The order of the two colours does not matter. Equal colours give 1, and black on white gives
// 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero.
float contrastRatio(const glm::vec3& a, const glm::vec3& b) {
    const float la = luminance(glm::clamp(a, 0.0f, 1.0f)), lb = luminance(glm::clamp(b, 0.0f, 1.0f));
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Judges the scene as it stands, without running a frame or changing the size, so the caller must
// have let the layout settle first.
int checkLayoutNow(Engine& engine, const std::string& file, const std::string& state,
                   std::vector<std::string>& problems) {
    SpriteCache sprites(engine.content());
    return check(engine, file, state, problems, sprites);
}

int checkBuildListLayout(Engine& engine, std::vector<std::string>& problems) {
    SceneManager& scenes = engine.service<SceneManager>();
    SpriteCache sprites(engine.content());
    // Findings by what follows the file name, in the order first found, with the scenes that have them.
    std::vector<std::pair<std::string, std::vector<std::string>>> findings;
    // Leads from a finding's shortened text to its place in `findings`.
    std::map<std::string, std::size_t> seen;
    for (const BuildEntry& entry : scenes.buildList().entries()) {
        std::string error;
        // An entry with a negative index is loaded by its name instead.
        const bool loaded =
            entry.index >= 0 ? scenes.load(entry.index, &error) : scenes.load(entry.name, &error);
        const std::string file = engine.content().displayName(entry.file);
        if (!loaded) {
            // A scene that does not load becomes one finding with its error and is not looked at
            // further.
            findings.push_back({error, {}});
            continue;
        }
        engine.runFrame(1.0f / 60.0f);
        std::vector<std::string> lines;
        checkScene(engine, file, lines, sprites);
        for (std::string& line : lines) {
            // What follows the file name, without the quoted texts, which differ from level to level.
            std::string rest;
            // Flips at each double quote, so "A" and "B" in otherwise equal lines leave the same
            // rest, and the two count as one finding.
            bool quoted = false;
            for (std::size_t i = file.size(); i < line.size(); ++i) {
                if (line[i] == '"')
                    quoted = !quoted;
                else if (!quoted)
                    rest += line[i];
            }
            // The index offered is the one the new finding takes when it is pushed just below. For
            // a known text nothing is inserted, and `it` leads to the earlier finding.
            const auto [it, fresh] = seen.emplace(rest, findings.size());
            if (fresh)
                findings.push_back({line, {}});
            else if (findings[it->second].second.empty() || findings[it->second].second.back() != file)
                findings[it->second].second.push_back(file);
        }
    }
    for (const auto& [line, others] : findings)
        problems.push_back(others.empty() ? line
                                          : fmt::format("{} (also in {} other scene{})", line, others.size(),
                                                        others.size() == 1 ? "" : "s"));
    // Counts distinct findings, not how often they occurred: one fault shared by five scenes adds
    // 1.
    return static_cast<int>(findings.size());
}
