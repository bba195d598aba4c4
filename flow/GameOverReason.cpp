/*
 * Chooses the reason text each frame from the control's timedLevel and levelTime, and writes it
 * only when it differs.
 */
#include "flow/GameOverReason.h"

void GameOverReason::describe(Describer& d) {
    d.field("control", control);
    d.field("timeUpText", timeUpText);
    d.field("crashText", crashText);
}

void GameOverReason::onFrame() {
    Text* text = object().get<Text>();
    if (!text || !control) return;
    const std::string& reason = reasonFor(control->timedLevel, control->levelTime);
    if (text->text != reason) text->text = reason;
}
