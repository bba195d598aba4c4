// GameOverReason: the line of the game-over panel that says why the run ended: the countdown of a timed
// level ran out, or else the vehicle hit something (the failure triggers end a run on a forbidden contact).
// It reads the level's GamePlayControl every frame and writes the text on its own object when it changes.
//
//     {"name": "Reason", "components": [{"type": "RectTransform"}, {"type": "Text"},
//        {"type": "GameOverReason", "fields": {"control": "/LevelHud"}}]}
#pragma once

#include "flow/GamePlayControl.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class GameOverReason : public Behaviour {
public:
    /** The level's controller; its countdown tells a time-out from a crash. */
    Ref<GamePlayControl> control;
    std::string timeUpText = "Time ran out";
    std::string crashText = "Your vehicle hit something";

    void describe(Describer& d) override;
    void onFrame() override;

    /** The reason for a run that ended with `secondsLeft` of a countdown (`timed`), or of none. */
    const std::string& reasonFor(bool timed, float secondsLeft) const {
        return timed && secondsLeft <= 0.0f ? timeUpText : crashText;
    }
};
