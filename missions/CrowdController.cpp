/*
 * Picks a crowd member's animation once at the start and swaps the member for a ragdoll when the
 * player hits it. The flag oneTime links the two halves: onStart sets it, and the first accepted
 * contact clears it. Missing references go through present(), which warns once for each field name
 * kept in warned_.
 */
#include "missions/CrowdController.h"

#include "platform/core/ContentCheck.h"

#include "missions/MissingReference.h"
#include "platform/core/Engine.h"
#include "platform/physics/Contact.h"

void CrowdController::describe(Describer& d) {
    d.field("anim", anim);
    d.field("myCrowd", myCrowd);
    d.field("myRagd", myRagd);
    d.field("oneTime", oneTime);
}

void CrowdController::onStart() {
    oneTime = true;
    anim = object().get<Animator>();
    switch (myCrowd) {
    case Crowdtype::Dancing: {
        // The upper bound is left out, so the draw gives 0, 1 or 2. It comes before the animator
        // check, so a member without an animator still uses up one random number.
        const int dance = engine().random.range(0, 3);
        if (!present(anim, "anim", *this, warned_)) return;
        anim->setBool("DancingBool", true);
        anim->setFloat("Dancing", static_cast<float>(dance));
        break;
    }
    case Crowdtype::idle:
        if (!present(anim, "anim", *this, warned_)) return;
        anim->setBool("IdleBool", true);
        anim->setFloat("Idle", 2.0f);
        break;
    case Crowdtype::bench: {
        const int pose = engine().random.range(0, 2);
        if (!present(anim, "anim", *this, warned_)) return;
        anim->setFloat("Bench", static_cast<float>(pose));
        break;
    }
    default:
        break;
    }
}

void CrowdController::onContact(const Contact& contact) {
    // The other body: the object that carries its rigid body, or its collider's object without one.
    const SceneObject* other = contact.otherBody ? contact.otherBody : contact.otherObject;
    if (!other || !other->compareTag("Player") || !oneTime) return;
    // Without a ragdoll the member is still destroyed, after one warning.
    if (present(myRagd, "myRagd", *this, warned_))
        engine().instantiate(*myRagd, transform().position(), transform().rotation());
    engine().destroy(object());
    // Further contacts of this member now stop at the test above, so several touches leave a
    // single ragdoll.
    oneTime = false;
}

void CrowdController::checkContent(ContentCheck& check) {
    if (!myRagd) check.report(*this, "myRagd", "no ragdoll to take the member's place when it is hit");
    if (!object().get<Animator>()) check.report(*this, "", "no Animator on its object");
}
