/*
 * Ties an animator state to a HiderInTime elsewhere in the scene: entering the state starts the
 * delayed hide, leaving it calls restore. Both go through hider(), which looks the target up by
 * name on every call and keeps no pointer to it.
 */
#include "missions/HidingMachineBehaviour.h"

#include "missions/HiderInTime.h"
#include "platform/anim/Animator.h"
#include "platform/core/Describer.h"
#include "platform/core/Engine.h"

void HidingMachineBehaviour::describe(Describer& d) {
    d.field("t", t);
    d.field("meshName", meshName);
}

HiderInTime* HidingMachineBehaviour::hider(Animator& animator) {
    SceneObject* target = animator.engine().findActiveByName(meshName);
    HiderInTime* h = target ? target->get<HiderInTime>() : nullptr;
    // Entry and exit share this flag, so a missing target gives one warning for both.
    if (!h && !warned_) {
        warned_ = true;
        animator.logWarning(animator.object().path() + ": HidingMachineBehaviour: no active object \"" +
                            meshName + "\" with a HiderInTime; skipped");
    }
    return h;
}

void HidingMachineBehaviour::onStateEnter(Animator& animator, const AnimatorStateInfo&) {
    animator.logInfo("OnStateEnter");
    if (HiderInTime* h = hider(animator)) h->hide(t);
}

void HidingMachineBehaviour::onStateExit(Animator& animator, const AnimatorStateInfo&) {
    animator.logInfo("OnStateExit");
    if (HiderInTime* h = hider(animator)) h->restore();
}
