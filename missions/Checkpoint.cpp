/*
 * Turns the player's entry into a trigger volume into one report to the course above it, then
 * disarms. The flag clearCheckPoint gates everything after the log line, and this class only
 * clears it, so arming has to come from elsewhere.
 */
#include "missions/Checkpoint.h"

#include "missions/CheckPoints.h"
#include "platform/physics/Collider.h"

void Checkpoint::describe(Describer& d) {
    d.field("clearCheckPoint", clearCheckPoint);
    d.field("LastCheckPoint", LastCheckPoint);
    d.field("ActiveLevelClear", ActiveLevelClear);
    d.field("Mid_level_check_point", Mid_level_check_point);
}

void Checkpoint::onStart() {
    if (LastCheckPoint && ActiveLevelClear) ActiveLevelClear->setActive(false);
}

void Checkpoint::onTriggerEnter(Collider& other) {
    const SceneObject& entering = other.object();
    logInfo(entering.name);
    if (!clearCheckPoint) return;
    if (!entering.compareTag("Player") && !entering.compareTag("PlayerCar")) return;
    if (CheckPoints* chain = object().getInParent<CheckPoints>(true)) {
        if (Mid_level_check_point) {
            chain->Mid_level_point_ftn();
            if (ActiveLevelClear) ActiveLevelClear->setActive(true);
        } else if (LastCheckPoint) {
            chain->Last_Check_point();
        } else {
            chain->CheckPointsEnter();
        }
    }
    // Disarms even when no CheckPoints was found, so a second collider of the same vehicle reports
    // nothing.
    clearCheckPoint = false;
}
