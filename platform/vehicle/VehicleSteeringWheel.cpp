/*
 * Follows one finger around the wheel's centre and adds up its small turns in angle_, which
 * steer() scales to -1 ... 1. A press records the finger and its starting angle, each drag adds
 * the change since the last event, and a release lets onFrame bring the wheel back to straight.
 */
#include "platform/vehicle/VehicleSteeringWheel.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

void VehicleSteeringWheel::describe(Describer& d) {
    d.field("maxAngle", maxAngle);
    d.field("returnSpeed", returnSpeed);
}

float VehicleSteeringWheel::steer() const {
    // Counter-clockwise is positive, hence the minus: 90 degrees of 180 gives -0.5, half left.
    return maxAngle > 0.0f ? std::clamp(-angle_ / maxAngle, -1.0f, 1.0f) : 0.0f;
}

bool VehicleSteeringWheel::pointerAngle(const PointerEvent& e, float& degrees) const {
    // The pointer around the wheel's centre, in the space of the wheel's parent (which doesn't turn).
    glm::vec2 p = e.position, centre(transform().position());
    const SceneObject* parent = object().parent();
    const RectTransform* area = parent ? parent->get<RectTransform>() : nullptr;
    if (e.camera && area) {
        if (!screenPointToLocalPoint(*area, e.position, e.camera, p)) return false;
        centre = glm::vec2(transform().localPosition());
    }
    const glm::vec2 d = p - centre;
    // At the very centre the direction is undefined, so the event is ignored.
    if (d.x * d.x + d.y * d.y < 1e-6f) return false;
    degrees = glm::degrees(std::atan2(d.y, d.x));
    return true;
}

void VehicleSteeringWheel::onPointerPress(const PointerEvent& e) {
    if (finger_ >= 0) return;
    float a = 0.0f;
    if (!pointerAngle(e, a)) return;
    finger_ = e.pointerId;
    lastPointer_ = a;
}

void VehicleSteeringWheel::onDrag(const PointerEvent& e) {
    if (e.pointerId != finger_) return;
    float a = 0.0f;
    if (!pointerAngle(e, a)) return;
    // atan2 jumps at +-180 degrees, so the short way round is taken: from 170 to -170 the
    // difference is -340, which becomes +20.
    float turn = std::fmod(a - lastPointer_, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn < -180.0f) turn += 360.0f;
    lastPointer_ = a;
    angle_ = std::clamp(angle_ + turn, -maxAngle, maxAngle);
    show();
}

void VehicleSteeringWheel::onPointerRelease(const PointerEvent& e) {
    if (e.pointerId == finger_) finger_ = -1;
}

void VehicleSteeringWheel::onDragEnd(const PointerEvent& e) {
    onPointerRelease(e);
}

void VehicleSteeringWheel::onDisable() {
    finger_ = -1;
    angle_ = 0.0f;
    show();
}

void VehicleSteeringWheel::onFrame() {
    if (finger_ >= 0 || angle_ == 0.0f) return;
    const float back = returnSpeed * time().unscaledDeltaTime();
    // Stops exactly at 0, which the test above relies on. At 540 degrees per second and 60 frames
    // per second each frame takes off 9 degrees.
    angle_ = angle_ > 0.0f ? std::max(0.0f, angle_ - back) : std::min(0.0f, angle_ + back);
    show();
}

void VehicleSteeringWheel::show() {
    transform().setLocalEulerAngles({0.0f, 0.0f, angle_});
}
