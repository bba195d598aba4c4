/*
 * Converts a pointer on the background image into a steering vector of length 1 at most, held once
 * per engine rather than per stick. Press and drag share one path, while release, disabling and
 * destruction set the vector to zero so that no steering stays held.
 */
#include "vehicles/JoyStick.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

glm::vec2& JoyStick::inputVector(Engine& engine) {
    return engine.slots.get<glm::vec2, JoyStick>(); // (0, 0) until a stick moves
}

void JoyStick::describe(Describer& d) {
    d.field("bgIMG", bgIMG);
    d.field("stickIMG", stickIMG);
}

void JoyStick::onCreate() {
    bgIMG = Ref<Image>(object().get<Image>());
    SceneObject* knob = object().child(0);
    stickIMG = Ref<Image>(knob ? knob->get<Image>() : nullptr);
    inputVector(engine()) = glm::vec2(0.0f);
}

void JoyStick::onDisable() {
    letGo();
}

void JoyStick::onDestroy() {
    inputVector(engine()) = glm::vec2(0.0f);
}

void JoyStick::onPointerPress(const PointerEvent& e) {
    onDrag(e);
}

glm::vec2 JoyStick::valueAt(glm::vec2 local, glm::vec2 size) {
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(size.x > 0.0f) || !(size.y > 0.0f)) return glm::vec2(0.0f);
    // Maps the rectangle to -1..1 around its centre: in a 200 by 200 image, (150, 100) gives (0.5,
    // 0), and the corner (200, 200) is shortened from (1, 1) to about (0.71, 0.71).
    glm::vec2 p((local.x / size.x - 0.5f) * 2.0f, (local.y / size.y - 0.5f) * 2.0f);
    const float length = glm::length(p);
    if (length > 1.0f) p /= length;
    return p;
}

void JoyStick::onDrag(const PointerEvent& e) {
    if (!bgIMG) return;
    const RectTransform* rect = bgIMG->object().get<RectTransform>();
    if (!rect) return;
    glm::vec2 local;
    if (!screenPointToLocalPoint(*rect, e.position, e.camera, local)) return;
    const glm::vec2 size = rect->size();
    const glm::vec2 p = valueAt(local, size);
    inputVector(engine()) = p;
    // At full deflection the knob moves 0.4 of the image's size, 80 for a width of 200.
    placeKnob({p.x * size.x / 2.5f, p.y * size.y / 2.5f});
}

void JoyStick::onPointerRelease(const PointerEvent&) {
    letGo();
}

void JoyStick::letGo() {
    inputVector(engine()) = glm::vec2(0.0f);
    placeKnob(glm::vec2(0.0f));
}

void JoyStick::placeKnob(glm::vec2 position) {
    if (!stickIMG) return;
    if (RectTransform* knob = stickIMG->object().get<RectTransform>()) knob->setAnchoredPosition(position);
}
