// CheckPoints: a fixed, ordered course of checkpoints. Exactly one checkpoint is armed at a time: it wears
// the green marker and its HUD icon is tinted green, every other checkpoint wears the red one. Passing the
// armed checkpoint (its Checkpoint reports it) hides its icon, tints the next one and arms the next
// checkpoint. The course ends by revealing objects the level prepared: `levelClear` after the last
// checkpoint (or one flagged LastCheckPoint), `Mid_level_point` for a checkpoint flagged mid-level. The
// course sets no gameplay flag and plays no sound.
//
// A checkpoint's marker is the first mesh renderer in its subtree. A chain without checkpoints warns once
// and does nothing.
#pragma once

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/vehicle/DriveGoal.h"

class Renderer;

class CheckPoints : public Behaviour, public DriveGoalSource {
public:
    std::vector<Ref<SceneObject>> checkPoints;
    int counter = 0;
    MaterialHandle greenMaterial;
    MaterialHandle RedMaterial;
    bool stopUpdating = false;
    Ref<SceneObject> Mid_level_point;
    Ref<SceneObject> levelClear;
    std::vector<Ref<SceneObject>> checkPointsIcons;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    /** The armed checkpoint, to drive through. */
    bool driveGoal(DriveGoal& goal) const override;

    /** The ordinary pass of the armed checkpoint. */
    void CheckPointsEnter();
    /** The pass of a checkpoint flagged LastCheckPoint. */
    void Last_Check_point();
    /** The pass of a checkpoint flagged Mid_level_check_point. */
    void Mid_level_point_ftn();

    /** The marker of `checkpoint`: the first mesh renderer in its subtree, or nullptr. */
    static Renderer* markerOf(const SceneObject* checkpoint);

private:
    void advance();
    void arm(int k, bool logNames);
    void setMarker(int index, const MaterialHandle& material);
};
