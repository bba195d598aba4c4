/*
 * Start books a delayed RagdOff; when that runs, it gathers the bodies afresh, replaces any list
 * the scene gave and makes each one kinematic.
 */
#include "missions/RagdollScript.h"

#include "platform/core/ContentCheck.h"

void RagdollScript::describe(Describer& d) {
    d.field("rigidBodies", rigidBodies);
    d.operation("RagdOff", &RagdollScript::RagdOff);
}

void RagdollScript::onStart() {
    // The call goes by name, so this string must stay equal to the operation name in describe.
    callLater("RagdOff", 1.0f);
}

void RagdollScript::RagdOff() {
    std::vector<RigidBody*> bodies;
    object().getAllInChildren<RigidBody>(bodies);
    rigidBodies.assign(bodies.begin(), bodies.end());
    for (RigidBody* b : bodies)
        b->setKinematic(true);
}

void RagdollScript::checkContent(ContentCheck& check) {
    std::vector<RigidBody*> bodies;
    object().getAllInChildren<RigidBody>(bodies, true);
    if (bodies.empty()) check.report(*this, "", "no rigid bodies on or below its object to freeze");
}
