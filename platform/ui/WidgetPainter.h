// WidgetPainter: turns the widgets of every canvas into the frame packet's widget draw list (UiDrawList),
// in the very order the hit test sees them: root canvases as Ui::canvasesInOrder gives them (by
// `sortingOrder`, equal orders in the order they came to life), each canvas depth-first (a parent before its
// children, siblings in order). So the widget drawn on top is the one a tap reaches.
//
// Every image and text becomes quads in one vertex list; a command is cut only where the texture or the
// clip rectangle changes, so a canvas of plain panels and text is one or a few draws (plain rectangles and
// glyphs share the font's bitmap, which keeps a white patch). Text is laid out by TextLayout with the
// FontLibrary's faces, exactly as a headless measurement lays it out. An enabled Mask clips everything
// below it to the screen box of its rectangle. World-space canvases are placed through the top view.
//
// A steady frame costs a comparison per text: each Text's layout and the vertices it gave are kept, and
// laid out again only when its string, font, size, alignment or rectangle changed (its vertices: when its
// placement or colour did). Rectangles are worked out once per widget on the way down the canvas.
//
// The Ui owns one and registers it with the render world, which calls it while building each packet:
//
//     world.setOverlayPainter(&painter);      // done by the Ui
//     const FramePacket& p = world.buildPacket(viewport, options);   // p.ui holds the widgets
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/RenderWorld.h"
#include "platform/ui/TextLayout.h"

class Behaviour;
class Canvas;
struct TypeInfo;
class Engine;
class FontFace;
class FontLibrary;
class Image;
class RectTransform;
class SceneObject;
struct SpriteAsset;
class Text;
class Ui;

class WidgetPainter : public OverlayPainter {
public:
    WidgetPainter(Engine& engine, Ui& ui);

    void paintOverlay(const FrameView& topView, glm::vec2 screen, UiDrawList& out) override;

private:
    enum class Kind : std::uint8_t { Other, Image, Text };
    /** What a behaviour type draws as, found by a cast once per type. */
    Kind kindOf(const Behaviour& b);
    /** `parentRect`: the rectangle of the parent's RectTransform, nullptr when it has none. */
    void walk(SceneObject& o, UiClip clip, float groupAlpha, const glm::mat4& parentWorld,
              const Rect* parentRect);
    void drawImage(const Image& image, const UiClip& clip);
    void drawText(const Text& text, const UiClip& clip);
    glm::vec2 toScreen(const glm::mat4& world, glm::vec2 local) const;
    void beginQuads(TextureId texture, const UiClip& clip, bool coverage);
    TextureId fontTexture(const FontFace& face);
    TextureId spriteTexture(const SpriteAsset& sprite);
    /** The colour of the vertices that follow, packed once per widget. */
    void setColour(const glm::vec4& colour);
    void addVertex(glm::vec2 screen, glm::vec2 uv);
    void addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi);
    /** The four corners of a quad, lower-left first and clockwise, as addQuad puts them. */
    void quadCorners(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 (&out)[4]) const;
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    /**
     * One text as last drawn: what its layout was made from, the glyph quads, and the vertices they gave in
     * the placement and colour noted. Texts take these in the order they are drawn; a text whose inputs
     * differ from its slot's lays out again, so a slot is never wrong, only sometimes of no use.
     */
    struct LaidText {
        const FontFace* face = nullptr;
        std::string font;
        unsigned generation = 0;
        std::string string;
        int fontSize = 0;
        int alignment = 0;
        Rect rect;
        std::vector<TextLayout::GlyphQuad> quads;
        bool placed = false; // `vertices` hold the quads at:
        glm::mat4 world{1.0f};
        bool worldCanvas = false;
        glm::mat4 viewProj{1.0f};
        glm::vec2 screen{0.0f};
        std::uint8_t colour[4] = {0, 0, 0, 0};
        std::vector<UiVertex> vertices;
    };
    struct FontTexture {
        const FontFace* face = nullptr;
        const unsigned char* pixels = nullptr;
        unsigned generation = 0;
        TextureId id = 0;
    };
    struct SpriteTexture {
        const SpriteAsset* sprite = nullptr;
        std::string name;
        TextureId id = 0;
    };

    Engine& engine_;
    Ui& ui_;
    RenderWorld* world_ = nullptr;
    FontLibrary* fonts_ = nullptr;
    const FontFace* plainFace_ = nullptr; // the default font, for the white patch of plain rectangles
    UiDrawList* out_ = nullptr;
    glm::vec2 screen_{1.0f};
    bool worldCanvas_ = false;
    glm::mat4 worldViewProj_{1.0f};
    std::vector<Canvas*> canvases_;
    float groupAlpha_ = 1.0f;             // the input groups' alpha at the object being walked
    const RectTransform* rect_ = nullptr; // its RectTransform
    Rect ownRect_;                        // and that one's rectangle
    glm::mat4 placement_{1.0f};           // and its placement
    std::uint8_t colour_[4] = {255, 255, 255, 255};
    std::vector<std::pair<const TypeInfo*, Kind>> kinds_;
    TextLayout layout_;
    std::vector<LaidText> laid_;
    std::size_t textsDrawn_ = 0; // this frame's texts so far: the next one takes laid_[textsDrawn_]
    std::vector<FontTexture> fontTextures_;
    std::vector<SpriteTexture> spriteTextures_;
};
