/*
 * Runs a timed stay inside a trigger zone. An entry of the player starts the fill, onFrame
 * advances it, and a leaving player collider resets it. A full image either raises the level's
 * clear flag or starts the black-out and schedules BlackOut, which disarms the zone and advances
 * the course. The Subcheckpoint on the same object holds the armed state, which both entries and
 * the drive goal depend on.
 */
#include "missions/LevelClear.h"

#include <algorithm>

#include "flow/GamePlayControl.h"
#include "missions/Subcheckpoint.h"
#include "missions/mycheckpoints.h"
#include "platform/anim/Animator.h"
#include "platform/core/Clock.h"
#include "platform/core/ContentCheck.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"

static bool isPlayerBody(const SceneObject& o) {
    return o.compareTag("Player") || o.compareTag("PlayerCar");
}

void LevelClear::describe(Describer& d) {
    d.field("completeImage", completeImage);
    d.field("parkingImage", parkingImage);
    d.field("startLoading", startLoading);
    d.field("blackImage", blackImage);
    d.field("oneWay", oneWay);
    d.field("pickUpPatient", pickUpPatient);
    d.field("ambulanceMission", ambulanceMission);
    d.field("rescueMission", rescueMission);
    d.field("sittingBackObject", sittingBackObject);
    d.operation("BlackOut", &LevelClear::BlackOut);
}

void LevelClear::checkContent(ContentCheck& check) {
    const Subcheckpoint* sub = object().get<Subcheckpoint>();
    if (!sub)
        check.report(*this, "", "the zone's object carries no Subcheckpoint");
    else if (!sub->Mid_Level_Checkpoint)
        check.report(*this, "",
                     "its Subcheckpoint must have Mid_Level_Checkpoint true, or driving in clears the child "
                     "with no stay");
    if (!object().getInParent<mycheckpoints>(true))
        check.report(*this, "", "no mycheckpoints on or above the zone");
    if (!oneWay && !blackImage) check.report(*this, "blackImage", "a pickup zone needs its black overlay");
}

float LevelClear::fillOnEntry(float smoothDelta) {
    // A frame of 0.02 s gives 0.024. The clamp caps the result at 1.2, so a very long frame can
    // fill the image on entry.
    return 1.2f * std::clamp(smoothDelta, 0.0f, 1.0f);
}

float LevelClear::fillStep(float fill, float smoothDelta) {
    // Closes part of the gap to 1.5, so the fill passes 1 instead of creeping up to it. From 0.024
    // a frame of 0.02 s adds 1.476 x 0.02 and gives about 0.0535. Capping the step at 1 keeps a
    // long frame from overshooting 1.5.
    return fill + (1.5f - fill) * std::min(1.0f, smoothDelta);
}

void LevelClear::showFill(float amount) {
    if (!parkingImage) return;
    if (Image* image = parkingImage->get<Image>()) image->fillAmount = amount;
}

void LevelClear::setOverlay(const char* off, const char* on) {
    if (!blackImage) return;
    if (Animator* animator = blackImage->get<Animator>()) {
        animator->setBool(off, false);
        animator->setBool(on, true);
    }
}

bool LevelClear::driveGoal(DriveGoal& goal) const {
    const Subcheckpoint* sub = object().get<Subcheckpoint>();
    if (!sub || !sub->Checkpointcleared_bool) return false;
    // The whole vehicle must be inside: a leaving collider resets the stay. About ln 3 s fills the image.
    constexpr float halfVehicle = 2.5f;
    // A trigger radius of 4 leaves a goal radius of 1.5, and one of 3.5 or less gives the minimum
    // of 1. The last value covers the stay of about 1.1 s, plus the 2 s before BlackOut for a
    // pickup.
    goal = DriveGoal::at(object(), std::max(1.0f, triggerRadius(object(), 4.0f) - halfVehicle),
                         oneWay ? 1.1f : 3.1f);
    return true;
}

void LevelClear::onStart() {
    startLoading = false;
    completeImage = 0.0f;
}

void LevelClear::onTriggerEnter(Collider& other) {
    const Subcheckpoint* sub = object().get<Subcheckpoint>();
    if (!sub || !sub->Checkpointcleared_bool || !isPlayerBody(other.object())) return;
    if (hasPendingCall("BlackOut")) return; // this pickup is already done
    completeImage = fillOnEntry(time().smoothDeltaTime());
    startLoading = true;
    showFill(completeImage);
    if (completeImage >= 1.0f) logInfo("LevelClear");
}

void LevelClear::onTriggerLeave(Collider& other) {
    if (!isPlayerBody(other.object())) return;
    logInfo("Im Here");
    // Leaving resets the fill but does not cancel a BlackOut already scheduled, so a completed
    // pickup still goes through.
    startLoading = false;
    completeImage = 0.0f;
    showFill(0.0f);
}

void LevelClear::onFrame() {
    if (!startLoading) return;
    completeImage = fillStep(completeImage, time().smoothDeltaTime());
    showFill(completeImage);
    if (completeImage < 1.0f) return;
    showFill(0.0f);
    // Cleared before the branch, so the next frame does not complete the same stay again.
    startLoading = false;
    if (oneWay) {
        GamePlayControl::levelClear(engine()) = true;
        return;
    }
    setOverlay("BlackStop", "Start");
    callLater("BlackOut", 2.0f);
}

void LevelClear::BlackOut() {
    if (ambulanceMission && pickUpPatient) pickUpPatient->setActive(false);
    setOverlay("Start", "BlackStop");
    // Disarmed before the course advances, so this zone stops offering itself as the goal.
    if (Subcheckpoint* sub = object().get<Subcheckpoint>()) sub->Checkpointcleared_bool = false;
    if (mycheckpoints* course = object().getInParent<mycheckpoints>(true)) course->checkpoint_cleared();
    // If this zone is armed and shown again, a completed stay raises the clear flag instead of
    // starting another pickup.
    oneWay = true;
    object().setActive(false);
    // Switching the object off does not end this call, so the rescue swap still runs: the seated
    // figure appears and the waiting one goes.
    if (rescueMission) {
        if (sittingBackObject) sittingBackObject->setActive(true);
        if (pickUpPatient) pickUpPatient->setActive(false);
    }
}
