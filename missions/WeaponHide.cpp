/*
 * Start finds the mesh renderer, and each frame one tag comparison sets whether it is drawn.
 */
#include "missions/WeaponHide.h"

#include "platform/core/ContentCheck.h"

#include "missions/MissingReference.h"

void WeaponHide::describe(Describer& d) {
    d.field("animator", animator);
    d.field("tag", tag);
    d.field("turned", turned);
    d.field("renderer", renderer);
}

void WeaponHide::onStart() {
    renderer = object().get<SkinnedMeshRenderer>();
}

void WeaponHide::onFrame() {
    // Once turned is false the renderer keeps the visibility it had last.
    if (!turned) return;
    // The animator is tested first, so a missing renderer is looked at just when the animator is
    // there.
    if (!present(animator, "animator", *this, warned_) || !present(renderer, "renderer", *this, warned_))
        return;
    renderer->setEnabled(animator->currentStateTag() == tag);
}

void WeaponHide::checkContent(ContentCheck& check) {
    if (!animator) check.report(*this, "animator", "no animator whose state decides visibility");
    if (!object().get<SkinnedMeshRenderer>()) check.report(*this, "", "no SkinnedMeshRenderer on its object");
}
