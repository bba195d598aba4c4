// LevelClear: a level-clear zone (a parking bay, a pickup spot) on a child of a mycheckpoints course. While
// its child is armed, the player must stay inside for about a second (ln 3 s of scaled time) while the
// parking image on the HUD fills up. A final zone (`oneWay`) then raises the gameplay flag `levelClear`. A
// pickup zone starts the black-out of the screen (the animator bool "Start" on `blackImage`) and two
// seconds later runs BlackOut: the picked-up person disappears or sits in the vehicle, the course moves
// on to its next child, and the zone switches itself off.
//
// The stay: an entry sets the fill to 1.2 x min(1, smoothed frame time); each frame then moves it a step
// of min(1, smoothed frame time) towards 1.5, and the stay completes when it reaches 1. The exit of any
// collider of the player resets it. A player's body is a collider whose own object is tagged "Player" or
// "PlayerCar".
//
// While a BlackOut is pending the zone ignores entries, so a second stay cannot clear its child twice.
// Each pickup sets "BlackStop" false before "Start" true, and BlackOut sets "Start" false before
// "BlackStop" true, so a second pickup that shares the overlay blacks out again.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/vehicle/DriveGoal.h"

class LevelClear : public Behaviour, public DriveGoalSource {
public:
    float completeImage = 0.0f;
    Ref<SceneObject> parkingImage;
    bool startLoading = false;
    Ref<SceneObject> blackImage;
    bool oneWay = false;
    Ref<SceneObject> pickUpPatient;
    bool ambulanceMission = false;
    bool rescueMission = false;
    Ref<SceneObject> sittingBackObject;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    /** While its child is armed: stay inside, clear of the edges, for the stay and a pickup's black-out. */
    bool driveGoal(DriveGoal& goal) const override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

    /** The end of a pickup: reached through a delayed call two seconds after the stay completed. */
    void BlackOut();

    /** The fill right after an entry, for a smoothed frame time of `smoothDelta` seconds. */
    static float fillOnEntry(float smoothDelta);
    /** The fill one frame later. */
    static float fillStep(float fill, float smoothDelta);

private:
    void showFill(float amount);
    void setOverlay(const char* off, const char* on);
};
