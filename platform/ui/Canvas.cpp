/*
 * Keeps a layer of widgets fitted to the screen and lays it out. Enabling a canvas registers it
 * with the Ui service and runs a first layout, which places the canvas, resolves its own rectangle
 * and then passes that down to the widgets below. Disabled canvases are ignored when looking for
 * the root of a layer.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Describer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

void Canvas::describe(Describer& d) {
    d.field("worldSpace", worldSpace);
    d.field("camera", camera);
    d.field("sortingOrder", sortingOrder);
    d.field("referenceResolution", referenceResolution);
    d.field("matchWidthOrHeight", matchWidthOrHeight);
    d.field("safeArea", safeArea);
}

void Canvas::onCreate() {
    if (!object().get<RectTransform>()) object().add<RectTransform>();
}

void Canvas::onEnable() {
    engine().service<Ui>().addCanvas(*this);
    layoutLayer();
}

void Canvas::onDisable() {
    // The service may already be gone here, and then there is no list to leave.
    if (Ui* ui = engine().findService<Ui>()) ui->removeCanvas(*this);
}

RectTransform& Canvas::rectTransform() const {
    RectTransform* r = object().get<RectTransform>();
    if (!r) r = &object().add<RectTransform>();
    return *r;
}

float Canvas::scaleFactor() const {
    // A zero or negative size has no usable logarithm, so scaling is off for it, as for an empty
    // screen below.
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    const glm::vec2 screen = engine().service<Ui>().screenSize();
    if (screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = std::fmin(std::fmax(matchWidthOrHeight, 0.0f), 1.0f);
    // Blending logarithms gives a geometric mean: with width ratio 4, height ratio 1 and match 0.5
    // the factor is 2, not 2.5.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

bool Canvas::isRootCanvas() const {
    for (const SceneObject* o = object().parent(); o; o = o->parent())
        if (Canvas* c = o->get<Canvas>(); c && c->enabled()) return false;
    return true;
}

const Camera* Canvas::eventCamera() const {
    return worldSpace ? camera.get() : nullptr;
}

Canvas* Canvas::layerOf(const SceneObject& object) {
    Canvas* found = nullptr;
    // The walk goes on past the first match, so the topmost enabled canvas wins.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->get<Canvas>(); c && c->enabled()) found = c;
    return found;
}

void Canvas::coverScreen() {
    if (worldSpace || !isRootCanvas()) return;
    const float s = scaleFactor();
    const glm::vec2 screen = engine().service<Ui>().screenSize();
    glm::vec2 corner(0.0f), size = screen;
    if (safeArea) {
        const ScreenInsets in = engine().service<Device>().safeInsets();
        corner = {static_cast<float>(in.left), static_cast<float>(in.bottom)};
        // Insets larger than the screen would give a negative size; each side stays at least one
        // pixel.
        size = glm::max(screen - glm::vec2(in.left + in.right, in.top + in.bottom), glm::vec2(1.0f));
    }
    RectTransform& r = rectTransform();
    r.anchorMin = r.anchorMax = r.pivot = r.anchoredPosition = glm::vec2(0.0f);
    // With both anchors at one point sizeDelta is the whole size. Dividing by the scale set below
    // cancels it: 2000 pixels at factor 2 are 1000 units.
    r.sizeDelta = size / s;
    Transform& t = object().transform;
    const glm::vec3 at(corner, 0.0f);
    if (t.position() != at) t.setPosition(at);
    if (t.rotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) t.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (t.localScale() != glm::vec3(s, s, 1.0f)) t.setLocalScale(glm::vec3(s, s, 1.0f));
}

void Canvas::layoutLayer() {
    // Must come first, since the rectangle worked out below depends on the size set here.
    coverScreen();
    RectTransform& root = rectTransform();
    const RectTransform* above = root.parentRect();
    const Rect parent = above ? above->rect() : Rect{};
    const Rect own = root.layoutWithin(above ? &parent : nullptr);
    engine().service<Ui>().layoutBelow(object(), &own);
}
