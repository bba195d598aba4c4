#include "flow/TriggerGameOver.h"

#include "flow/GamePlayControl.h"
#include "platform/physics/Contact.h"

void TriggerGameOver::describe(Describer& d) {
    d.operation("GameOverCall", &TriggerGameOver::GameOverCall);
}

void TriggerGameOver::onContact(const Contact& contact) {
    // The other body: the object of its rigid body, or the collider's own object when it has none.
    const SceneObject* other = contact.otherBody ? contact.otherBody : contact.otherObject;
    if (!other) return;
    logInfo(other->name);
    if (!other->compareTag("Terrain") && !other->compareTag("PlayerCar")) {
        callLater("GameOverCall", 2.0f);
        logInfo("gameover called");
    }
}

void TriggerGameOver::GameOverCall() {
    GamePlayControl::gameOver(engine()) = true;
}
