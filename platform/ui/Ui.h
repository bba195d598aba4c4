// Ui: the widget layer's engine service: layout, pointer hits and pointer events, sprites.
//
// In each frame's input step (frame step 3) it lays out the widgets of every canvas that changed (see
// RectTransform: a widget that is as its last layout left it costs a comparison), moves scroll views that
// glide after a drag, and turns the pointer input that arrived since the last frame into events: the
// fingers and the mouse of the Input service (a window's, or fed by scripts and tests). It lays out again at
// the end of the frame (step 7), after behaviours and animators. Positions are screen pixels (origin at the
// lower-left corner, Y up); each finger is its own pointer, numbered from 0 in the order they touch (the
// mouse is pointer 0). The screen is the Device's.
//
//     Input& input = engine.service<Input>();
//     input.beginTouch(1, {640, 360});   // seen at the next frame's input step
//     engine.runFrame(1.0f / 60);
//     input.endTouch(1, {640, 360});
//     engine.runFrame(1.0f / 60);        // a tap: the button under (640, 360) is clicked
//     UiHit hit = engine.service<Ui>().hitTest({640, 360});
//
// The widgets are drawn (WidgetPainter, registered with the render world) in the same canvas order as they
// are hit-tested, so a tap reaches the widget drawn on top. Hit testing goes front to back (later canvases by
// sorting order, later siblings, and children over their parents), skips inactive objects, graphics that are
// disabled or have raycastTarget off, points outside an enabled Mask above, and widgets under an input group
// that doesn't block hits; a widget under a group that blocks but isn't interactable stops the pointer
// without taking input. An event goes to the nearest object, from the widget hit up through its ancestors,
// with an enabled behaviour that overrides the hook for that kind of event, and to every such behaviour on
// it. A press goes to the nearest object taking press or release; drags (after the pointer has moved
// `dragThreshold` pixels) to the nearest object taking any drag hook, and a drag taken by another object than
// the pressed one cancels the press (it hears its release, with isClick false). A release is a click when it
// comes up over the object that took the press. Last in the input step the focus navigator reads the keys
// that move the buttons' focus (FocusNavigator).
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SaveNotice.h"

class Camera;
class Canvas;
class FocusNavigator;
class RectTransform;
class SceneObject;
class ScrollView;
class SpriteLibrary;
class WidgetPainter;
struct TypeInfo;

/** The widget a screen point falls on. */
struct UiHit {
    SceneObject* object = nullptr;
    /** False under an input group that blocks hits but is not interactable: the point is taken, no input. */
    bool takesInput = false;
    Camera* camera = nullptr;
    explicit operator bool() const { return object != nullptr; }
};

class Ui : public EngineService {
public:
    explicit Ui(Engine& engine);
    int order() const override { return ServiceOrder::ui; }
    ~Ui() override;

    // ---- Settings ----
    /** The screen the overlay covers, in pixels: the Device's screen. */
    glm::vec2 screenSize() const;
    /** Sets the Device's screen size (whole pixels, at least 1) and lays out again. */
    void setScreenSize(glm::vec2 size);
    float dragThreshold() const { return dragThreshold_; }
    /** Pixels a pressed pointer must move before a drag starts (10 unless set). */
    void setDragThreshold(float pixels) { dragThreshold_ = pixels; }

    SpriteLibrary& sprites();

    // ---- Pointer input (from the Input service) ----
    /** Pointers that are down now (after the last input step). */
    std::size_t pointersDown() const;

    /**
     * Sends onPointerEnter at once, as if a pointer had moved onto `object`: to the nearest object from it up
     * through its ancestors that takes pointer-enter. Nothing happens for an inactive object.
     */
    void sendPointerEnter(SceneObject& object);

    // ---- Queries ----
    /** The front-most widget at a screen point. */
    UiHit hitTest(glm::vec2 screen) const;
    /** The nearest object from `from` up through its ancestors with an enabled behaviour taking `hooks`. */
    static SceneObject* handlerFor(SceneObject& from, unsigned hooks);
    /** Where a point of `rect`'s own space shows on screen (through the camera of a world canvas). */
    glm::vec2 screenPointOf(const RectTransform& rect, glm::vec2 local) const;
    /** Lays out now what changed on every canvas (the input step and the end of the frame do this). */
    void layoutNow();

    /** Kinds of widget component; each component notes its type as it comes to life. */
    struct WidgetRole {
        static constexpr unsigned rect = 1, graphic = 2, mask = 4, group = 8;
    };
    void noteWidgetType(const TypeInfo& type, unsigned role);
    /** The WidgetRole bits of a behaviour type (0 for anything that is not a widget component). */
    unsigned roleOf(const TypeInfo& type) const {
        for (const auto& [t, role] : widgetTypes_)
            if (t == &type) return role;
        return 0;
    }
    /** Every live RectTransform, in no particular order. */
    const std::vector<RectTransform*>& rects() const { return rects_; }
    /** The keys' and the controller's focus on the buttons (FocusNavigator). */
    FocusNavigator& focus() { return *focus_; }
    /** The RectTransform of `object`, or nullptr (a look-up without casts, for the per-frame passes). */
    RectTransform* rectOf(const SceneObject& object) const;
    /**
     * The root canvases that take part, back to front, in `out` (kept across frames by the caller): the
     * one order of the hit test, the layout and the widgets' draw list (WidgetPainter).
     */
    const std::vector<Canvas*>& canvasesInOrder(std::vector<Canvas*>& out) const;

    // ---- Used by the widget components ----
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    void addScrollView(ScrollView& view);
    void removeScrollView(ScrollView& view);
    /** Every RectTransform from its creation to its end, for the layout pass. */
    void addRect(RectTransform& rect);
    void removeRect(RectTransform& rect);
    /** The layout pass below `object`, whose rectangle is `own` (nullptr: it has none). */
    void layoutBelow(SceneObject& object, const Rect* own);

    // ---- EngineService ----
    void input() override;
    /**
     * Lays out again after the frame's behaviours and animators, so that what is drawn is current; the save
     * notice shows first while the player's progress cannot be saved.
     */
    void endOfFrame() override;
    void sceneStarted(Scene&) override { saveNotice_.sceneStarted(); }
    const SaveNotice& saveNotice() const { return saveNotice_; }

private:
    struct Pointer {
        int id = 0;
        int button = 0;
        glm::vec2 position{0.0f};
        glm::vec2 pressPosition{0.0f};
        bool down = false;
        bool dragging = false;
        Ref<Camera> camera; // of the canvas it went down on; absent on the overlay
        Ref<SceneObject> pressTarget;
        Ref<SceneObject> dragTarget;
        Ref<SceneObject> hover;
    };
    struct Queued {
        enum class Kind { Down, Move, Up, Cancel } kind;
        glm::vec2 position;
        int id;
        int button;
    };

    struct HitQuery;
    bool findHit(SceneObject& o, const glm::mat4& parentWorld, const Rect& parentRect, bool interactable,
                 bool blocks, const HitQuery& q, UiHit& out) const;
    Pointer& pointer(int id);
    void down(const Queued& q);
    void move(const Queued& q);
    void up(const Queued& q);
    void cancel(const Queued& q);
    void forget(int id);
    void handle(const Queued& q);
    void readInputService();
    int fingerSlot(std::int64_t touchId, bool assign);
    void setHover(Pointer& p, SceneObject* target, const PointerEvent& e);
    PointerEvent eventFor(const Pointer& p, glm::vec2 delta, SceneObject* hit) const;

    float dragThreshold_ = 10.0f;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<WidgetPainter> painter_; // the widgets' draw list, for the render world
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<ScrollView>> scrollViews_;
    std::vector<Ref<ScrollView>> viewsNow_; // scratch: the scroll views of this input step
    std::vector<Canvas*> layoutOrder_;      // scratch: canvases in order, for layout
    std::vector<RectTransform*> rects_;     // every live RectTransform (RectTransform::uiIndex_)
    std::vector<std::pair<int, RectTransform*>> changed_; // scratch: widgets to lay out, by depth
    mutable std::vector<Canvas*> hitOrder_;               // scratch: canvases in order, for hit tests
    std::vector<Pointer> pointers_;
    std::vector<std::pair<const TypeInfo*, unsigned>> widgetTypes_;
    std::vector<std::pair<std::int64_t, int>> fingers_; // Input's touch ids and the pointers they drive
    bool mouseDown_ = false;
    glm::vec2 mouseAt_{0.0f};
    std::unique_ptr<FocusNavigator> focus_;
    SaveNotice saveNotice_{engine()};
};
