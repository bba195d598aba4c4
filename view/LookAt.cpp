/*
 * Turns its object to face the camera each frame, and leaves it alone when no camera is set.
 */
#include "view/LookAt.h"

#include "view/Interpolation.h"

void LookAt::describe(Describer& d) {
    d.field("mainCamera", mainCamera);
}

void LookAt::onFrame() {
    if (mainCamera) turnTowards(transform(), mainCamera->transform.position());
}
