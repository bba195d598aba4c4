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
// The Ui owns one and registers it with the render world, which calls it while building each packet:
//
//     world.setOverlayPainter(&painter);      // done by the Ui
//     const FramePacket& p = world.buildPacket(viewport, options);   // p.ui holds the widgets
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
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
    void walk(SceneObject& o, UiClip clip, float groupAlpha, const glm::mat4& parentWorld);
    void drawImage(const Image& image, const UiClip& clip);
    void drawText(const Text& text, const UiClip& clip);
    glm::vec2 toScreen(const glm::mat4& world, glm::vec2 local) const;
    void beginQuads(TextureId texture, const UiClip& clip, bool coverage);
    TextureId fontTexture(const FontFace& face);
    /** The colour of the vertices that follow, packed once per widget. */
    void setColour(const glm::vec4& colour);
    void addVertex(glm::vec2 screen, glm::vec2 uv);
    void addQuad(const glm::mat4& world, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi);
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);

    Engine& engine_;
    Ui& ui_;
    RenderWorld* world_ = nullptr;
    FontLibrary* fonts_ = nullptr;
    UiDrawList* out_ = nullptr;
    glm::vec2 screen_{1.0f};
    bool worldCanvas_ = false;
    glm::mat4 worldViewProj_{1.0f};
    std::vector<Canvas*> canvases_;
    float groupAlpha_ = 1.0f;             // the input groups' alpha at the object being walked
    const RectTransform* rect_ = nullptr; // its rectangle
    glm::mat4 placement_{1.0f};           // and its placement
    std::uint8_t colour_[4] = {255, 255, 255, 255};
    std::vector<std::pair<const TypeInfo*, Kind>> kinds_;
    TextLayout layout_;
};
