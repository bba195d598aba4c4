#include "missions/WeaponHide.h"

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
    if (!turned) return;
    if (!present(animator, "animator", *this, warned_) || !present(renderer, "renderer", *this, warned_))
        return;
    renderer->setEnabled(animator->currentStateTag() == tag);
}
