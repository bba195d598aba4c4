/*
 * Ends a level's opening by swapping cameras, switching to the gameplay panel and clearing the
 * flag that marks the opening as playing. Both ending operations share the helpers setShown and
 * showGameplayPanel, which skip a step whose reference is missing. One list of warnings serves all
 * these steps.
 */
#include "missions/AnimationControl.h"

#include "platform/core/ContentCheck.h"

#include "flow/GameMenuManager.h"
#include "flow/GamePlayControl.h"
#include "missions/MissingReference.h"
#include "platform/core/Clock.h"

// The two endings are registered as operations so that scene data can call them by name.
void AnimationControl::describe(Describer& d) {
    d.field("Camera1", Camera1);
    d.field("Camera2", Camera2);
    d.field("GamePlayControl", GamePlayControl);
    d.field("gameMenuManager", gameMenuManager);
    d.field("trafficCar", trafficCar);
    d.field("OriginalCar", OriginalCar);
    d.field("valetObject", valetObject);
    d.operation("FinishAnimation", &AnimationControl::FinishAnimation);
    d.operation("valetMissionFunction", &AnimationControl::valetMissionFunction);
}

void AnimationControl::setShown(const Ref<SceneObject>& object, const char* field, bool shown) {
    if (present(object, field, *this, warned_)) object->setActive(shown);
}

// Needs the switcher's object, the GameMenuManager on it and the panel itself; if one is missing,
// the menu stays as it was.
void AnimationControl::showGameplayPanel() {
    if (!present(gameMenuManager, "gameMenuManager", *this, warned_)) return;
    GameMenuManager* switcher = gameMenuManager->get<GameMenuManager>();
    if (!switcher) {
        warnMissing(*this, "GameMenuManager on gameMenuManager", warned_);
        return;
    }
    if (present(GamePlayControl, "GamePlayControl", *this, warned_)) switcher->ChangeMenu(*GamePlayControl);
}

void AnimationControl::onStart() {
    setShown(Camera2, "Camera2", false);
    setShown(Camera1, "Camera1", true);
}

// The flag is cleared even when a camera or panel is missing, so an incomplete scene does not hold
// back the countdown. The leading :: is needed because the member GamePlayControl hides the class
// of that name.
void AnimationControl::FinishAnimation() {
    setShown(Camera2, "Camera2", true);
    setShown(Camera1, "Camera1", false);
    showGameplayPanel();
    ::GamePlayControl::animPlaying(engine()) = false; // the opening has ended: the countdown may start
}

void AnimationControl::valetMissionFunction() {
    logInfo("in here vallet");
    setShown(trafficCar, "trafficCar", false);
    setShown(OriginalCar, "OriginalCar", true);
    setShown(valetObject, "valetObject", false);
    setShown(Camera2, "Camera2", true);
    setShown(Camera1, "Camera1", false);
    showGameplayPanel();
    // This ending sets normal speed itself, whatever time scale was in force; FinishAnimation
    // leaves the scale alone.
    time().setTimeScale(1.0f);
    ::GamePlayControl::animPlaying(engine()) = false; // the opening has ended: the countdown may start
}

void AnimationControl::checkContent(ContentCheck& check) {
    // The hand-over's own objects (trafficCar, OriginalCar, valetObject) are for valet levels only.
    if (!Camera1) check.report(*this, "Camera1", "no camera for the opening");
    if (!Camera2) check.report(*this, "Camera2", "no camera for play");
    if (!GamePlayControl)
        check.report(*this, "GamePlayControl", "no gameplay panel to show when the opening ends");
    // The component is looked up only once the object is known to be set, so a missing object
    // gives one report rather than a null access.
    if (!gameMenuManager)
        check.report(*this, "gameMenuManager", "no panel switcher");
    else if (!gameMenuManager->get<GameMenuManager>())
        check.report(*this, "gameMenuManager", "its object carries no GameMenuManager");
}
