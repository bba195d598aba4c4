/*
 * Hides a skinned mesh after a delay and later hands its visibility back to the WeaponHide beside
 * it. A missing component is skipped at run time and reported by checkContent.
 */
#include "missions/HiderInTime.h"

#include "platform/core/ContentCheck.h"

#include "missions/WeaponHide.h"
#include "platform/render/SkinnedMeshRenderer.h"

void HiderInTime::describe(Describer& d) {
    d.operation("hide", &HiderInTime::hide);
    d.operation("restore", &HiderInTime::restore);
}

void HiderInTime::hide(float t) {
    logInfo("hide");
    startRoutine(hideAfter(t));
}

Routine HiderInTime::hideAfter(float t) {
    co_await seconds(t);
    // The follower is stopped as well as the mesh, since it would otherwise show the mesh again
    // from the state tag.
    if (WeaponHide* follower = object().get<WeaponHide>()) follower->turned = false;
    if (SkinnedMeshRenderer* mesh = object().get<SkinnedMeshRenderer>()) mesh->setEnabled(false);
}

void HiderInTime::restore() {
    if (WeaponHide* follower = object().get<WeaponHide>()) follower->turned = true;
}

void HiderInTime::checkContent(ContentCheck& check) {
    if (!object().get<WeaponHide>()) check.report(*this, "", "no WeaponHide on its object");
    if (!object().get<SkinnedMeshRenderer>()) check.report(*this, "", "no SkinnedMeshRenderer on its object");
}
