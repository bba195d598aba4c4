/*
 * Turns a trigger entry into a report to the course while this child is armed. The tag is read
 * from the entering object itself, not from its root.
 */
#include "missions/Subcheckpoint.h"

#include "missions/mycheckpoints.h"
#include "platform/physics/Collider.h"

void Subcheckpoint::describe(Describer& d) {
    d.field("Checkpointcleared_bool", Checkpointcleared_bool);
    d.field("Mid_Level_Checkpoint", Mid_Level_Checkpoint);
}

void Subcheckpoint::onTriggerEnter(Collider& other) {
    const SceneObject& entering = other.object();
    logInfo(entering.name);
    if (!Checkpointcleared_bool || Mid_Level_Checkpoint) return;
    if (!entering.compareTag("Player") && !entering.compareTag("PlayerCar")) return;
    if (mycheckpoints* course = object().getInParent<mycheckpoints>(true)) course->checkpoint_cleared();
    // The course already disarms this child when it moves on; this line also covers a child with
    // no course above it.
    Checkpointcleared_bool = false;
}
