/*
 * Links destinations into a chain: reaching one shows the next, passes it to the PlayerControl on
 * the parent and destroys the reached one. While active it also serves as the drive goal.
 */
#include "missions/DestinationScript.h"

#include "missions/FireworkScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "vehicles/PlayerControl.h"

void DestinationScript::describe(Describer& d) {
    d.field("playerCtrl", playerCtrl);
    d.field("next", next);
}

bool DestinationScript::driveGoal(DriveGoal& goal) const {
    if (!object().activeInHierarchy() || object().isDestroying()) return false;
    goal = DriveGoal::at(object(), triggerRadius(object(), 2.0f));
    return true;
}

void DestinationScript::onCreate() {
    SceneObject* parent = object().parent();
    // Looks at the direct parent alone and replaces any value the scene gave.
    playerCtrl = Ref<PlayerControl>(parent ? parent->get<PlayerControl>() : nullptr);
}

void DestinationScript::onTriggerEnter(Collider& other) {
    SceneObject& entering = other.object();
    if (!entering.compareTag("PlayerCar")) return;
    if (FireworkScript* firework = entering.root().get<FireworkScript>()) firework->CheckPoint();
    if (next) next->setActive(true);
    // On the last destination next is null, and that null is what tells PlayerControl that the
    // chain has ended.
    if (playerCtrl) playerCtrl->ChangeDestination(next.get());
    engine().destroy(object());
}
