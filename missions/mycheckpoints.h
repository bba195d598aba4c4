// mycheckpoints: a course of checkpoints taken from the object's own direct children, in child order, when
// the level starts. Each child carries a Subcheckpoint. One child is armed at a time (green marker, its
// HUD icon tinted green; the others red). Every pass plays the built-in clip "checkpointclip" once. The
// course has no end action: after its last child nothing is armed, and a LevelClear zone on one of the
// children ends the level.
//
// A child marked mid-level ignores the player; another behaviour on it (a LevelClear pickup zone) reports
// it cleared. A report when every child is already cleared writes a warning and changes nothing.
#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/vehicle/DriveGoal.h"

class AudioSource;

class mycheckpoints : public Behaviour, public DriveGoalSource {
public:
    int Current_check_point = 0;
    int Lenght_of_childs = 0;
    std::vector<Ref<SceneObject>> mychildsObjs;
    MaterialHandle greenMaterial;
    MaterialHandle RedMaterial;
    std::vector<Ref<SceneObject>> checkPointsIcons;
    AudioClipHandle check_point_take_sound;
    Ref<AudioSource> myaudio;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;
    /** The armed child: its own goal when another behaviour on it has one (a zone), else to drive through. */
    bool driveGoal(DriveGoal& goal) const override;

    /** Clears the armed child and arms the next one. */
    void checkpoint_cleared();

private:
    void setChild(int index, bool armed);
};
