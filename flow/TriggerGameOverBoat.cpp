/*
 * Filters contacts by object name and schedules, by its operation name, the call that raises the
 * shared game-over flag.
 */
#include "flow/TriggerGameOverBoat.h"

#include "flow/GamePlayControl.h"
#include "platform/physics/Contact.h"

void TriggerGameOverBoat::describe(Describer& d) {
    d.operation("GameOverCall", &TriggerGameOverBoat::GameOverCall);
}

void TriggerGameOverBoat::onContact(const Contact& contact) {
    // The rigid body's object comes first, so a child collider is judged by its body's name.
    const SceneObject* other = contact.otherBody ? contact.otherBody : contact.otherObject;
    if (!other) return;
    if (other->name != "Terrain1" && other->name != "ocean") callLater("GameOverCall", 2.0f);
}

void TriggerGameOverBoat::GameOverCall() {
    GamePlayControl::gameOver(engine()) = true;
}
