/*
 * Describes the settings autopilots share; the drive's progress is not described.
 */
#include "platform/vehicle/Autopilot.h"

#include "platform/core/SceneObject.h"

void Autopilot::describe(Describer& d) {
    d.field("target", target);
    d.field("stopRadius", stopRadius);
    d.field("giveUpAfter", giveUpAfter);
}
