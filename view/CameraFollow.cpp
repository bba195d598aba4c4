/*
 * Carries a camera on a rig that sits on the target and turns after it. onCreate picks the camera,
 * onStart places it once in the rig's axes, and the physics step then moves only the rig and
 * re-aims the camera.
 */
#include "view/CameraFollow.h"

#include "platform/core/Engine.h"
#include "view/Interpolation.h"

void CameraFollow::describe(Describer& d) {
    d.field("target", target);
    d.field("distanceY", distanceY);
    d.field("distanceZ", distanceZ);
    d.field("cam", cam);
}

void CameraFollow::onCreate() {
    cam = Ref<SceneObject>(object().child(0));
}

void CameraFollow::onStart() {
    if (cam) cam->transform.setLocalPosition({0.0f, distanceY, -distanceZ});
}

void CameraFollow::onPhysicsStep() {
    if (!target) return;
    Transform& rig = transform();
    const Transform& followed = target->transform;
    rig.setPosition(followed.position());
    // The step length is the slerp factor: at 0.02 s, 2% of the remaining turn is made.
    rig.setRotation(clampedSlerp(rig.rotation(), followed.rotation(), time().physicsStep()));
    // Comes last, because moving and turning the rig has just carried the camera along.
    if (cam) turnTowards(cam->transform, followed.position());
}
