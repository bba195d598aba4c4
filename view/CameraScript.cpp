/*
 * Eases a camera towards an anchor with a blend speed that is itself eased. The operations only
 * store the wanted anchor or speed; onPhysicsStep acts on them, first bringing `currentLerpSpeed`
 * nearer to `lerpSpeed`, then applying it to position and rotation alike.
 */
#include "view/CameraScript.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "view/Interpolation.h"

void CameraScript::describe(Describer& d) {
    d.field("camTransform1", camTransform1);
    d.field("camTransform2", camTransform2);
    d.field("targetTransform", targetTransform);
    d.field("lerpSpeed", lerpSpeed);
    d.field("currentLerpSpeed", currentLerpSpeed);
    d.operation("ChangeToTransform2", &CameraScript::ChangeToTransform2);
    d.operation("IncreaseLerpSpeed", &CameraScript::IncreaseLerpSpeed);
    d.operation("DecreaseLerpSpeed", &CameraScript::DecreaseLerpSpeed);
}

void CameraScript::onStart() {
    // Overwrites what the scene stored in these three fields, so a run begins at speed 1 on the
    // first anchor.
    lerpSpeed = 1.0f;
    currentLerpSpeed = 1.0f;
    targetTransform = camTransform1;
}

void CameraScript::onPhysicsStep() {
    const float step = time().physicsStep();
    // Easing alone would only creep up on the wanted speed, hence the snap at the end. Going from
    // 1 to 3 with a step of 0.02, the first result is 1.04.
    if (std::fabs(lerpSpeed - currentLerpSpeed) > 0.1f)
        currentLerpSpeed = clampedLerp(currentLerpSpeed, lerpSpeed, step);
    else
        currentLerpSpeed = lerpSpeed;
    if (!targetTransform) return;
    // A step of 0.02 s gives 0.12 at speed 1 and 0.36 at speed 3; the clamped helpers cap it at 1.
    const float k = step * 6.0f * currentLerpSpeed;
    const Transform& anchor = targetTransform->transform;
    Transform& me = transform();
    me.setPosition(clampedLerp(me.position(), anchor.position(), k));
    me.setRotation(clampedSlerp(me.rotation(), anchor.rotation(), k));
}

void CameraScript::ChangeToTransform2() {
    targetTransform = camTransform2;
}

void CameraScript::IncreaseLerpSpeed() {
    lerpSpeed = 3.0f;
}

void CameraScript::DecreaseLerpSpeed() {
    lerpSpeed = 1.0f;
}
