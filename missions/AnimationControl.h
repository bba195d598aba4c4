// AnimationControl: the end of a level's opening scene. Before the first frame the opening camera is
// shown and the play camera hidden; the scene's animation event (or a control) then calls
// `FinishAnimation`, which swaps the cameras and switches to the gameplay panel, or, on a valet level,
// `valetMissionFunction`, which also hands the scripted car over to the drivable one, hides the rest of
// the hand-over scene and sets the time scale back to 1. Either one ends the level's opening, so that its
// gameplay controller starts counting down.
//
// Every reference is the scene's to set; one that is missing is warned about once and its step skipped.
#pragma once

#include <string>
#include <vector>

#include "flow/Menu.h"
#include "platform/core/SceneObject.h"

class AnimationControl : public Behaviour {
public:
    Ref<SceneObject> Camera1;
    Ref<SceneObject> Camera2;
    /** The gameplay panel shown when the opening ends. */
    Ref<Menu> GamePlayControl;
    /** Carries the level's GameMenuManager. */
    Ref<SceneObject> gameMenuManager;
    Ref<SceneObject> trafficCar;
    Ref<SceneObject> OriginalCar;
    Ref<SceneObject> valetObject;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
    void onStart() override;

    void FinishAnimation();
    void valetMissionFunction();

private:
    void setShown(const Ref<SceneObject>& object, const char* field, bool shown);
    void showGameplayPanel();

    std::vector<std::string> warned_;
};
