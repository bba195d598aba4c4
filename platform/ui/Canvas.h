// Canvas: the root of a layer of widgets.
//
// On the screen overlay (the default) the canvas covers the screen: its object is kept at the world origin
// with no rotation, its rectangle is the screen from (0, 0) to the screen size, and so the world position
// of every widget below it is its point on screen in pixels (origin at the lower-left corner, Y up). With a
// reference resolution the canvas is scaled so that the layout keeps its proportions on other screens:
// the factor blends the width ratio and the height ratio in log space by `matchWidthOrHeight` (0 width,
// 1 height), and widget units are then reference pixels.
//
// A world-space canvas (`worldSpace`) stays where the scene puts it, keeps the size its RectTransform
// gives it, and takes pointer hits along the rays of `camera`.
//
//     SceneObject& root = engine.createObject("Canvas");
//     root.add<Canvas>();                         // a RectTransform comes with it
//     auto& panel = engine.createObject("Panel", &root).add<RectTransform>();
//     panel.setAnchors({0, 0}, {1, 1});           // the whole screen
//     panel.setSizeDelta({0, 0});
//
// With `safeArea` an overlay canvas covers only the screen's safe area (Device::safeInsets(): a phone's
// notches and rounded corners), so the widgets anchored to its edges move inwards; without insets it
// covers the whole screen as any other.
//
// A canvas below another canvas is an ordinary rectangle of its parent's layer. Canvases draw and take hits
// in `sortingOrder` (higher on top; equal orders in the order they came to life).
#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Behaviour.h"
#include "platform/render/Camera.h"

class RectTransform;

class Canvas : public Behaviour {
public:
    bool worldSpace = false;
    /** The camera whose rays hit a world-space canvas. */
    Ref<Camera> camera;
    int sortingOrder = 0;
    /** Screen size the layout was made for; (0, 0): widget units are screen pixels. */
    glm::vec2 referenceResolution{0.0f, 0.0f};
    float matchWidthOrHeight = 0.0f;
    /** Keeps the layer within the screen's safe area (see above). */
    bool safeArea = false;

    void describe(Describer& d) override;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /** The factor from widget units to screen pixels on the overlay (1 without a reference resolution). */
    float scaleFactor() const;
    /** True unless another canvas is above this one. */
    bool isRootCanvas() const;
    /** The camera for hits on this layer: nullptr on the overlay. */
    const Camera* eventCamera() const;
    RectTransform& rectTransform() const;

    /** Places an overlay canvas over the screen; then lays out every active widget of the layer. */
    void layoutLayer();
    /** Sizes and places an overlay canvas to cover the screen, or its safe area (a world canvas stays). */
    void coverScreen();

    /** The root canvas of the layer that `object` belongs to, or nullptr. */
    static Canvas* layerOf(const SceneObject& object);
};
