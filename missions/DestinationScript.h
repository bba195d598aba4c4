// DestinationScript: one destination of a level's destination chain, a trigger volume that is a child of
// the object carrying PlayerControl. When the player's car drives in (an entering collider whose own object
// is tagged "PlayerCar"), the vehicle's FireworkScript celebrates, the next destination (`next`) is shown
// and becomes the minimap's target, or, on the last destination, the level is cleared; then the reached
// destination removes itself.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/vehicle/DriveGoal.h"

class PlayerControl;

class DestinationScript : public Behaviour, public DriveGoalSource {
public:
    Ref<PlayerControl> playerCtrl;
    Ref<SceneObject> next;

    void describe(Describer& d) override;
    void onCreate() override;
    /** A shown destination is the one to reach. */
    bool driveGoal(DriveGoal& goal) const override;
    void onTriggerEnter(Collider& other) override;
};
