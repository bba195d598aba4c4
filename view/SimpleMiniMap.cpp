/*
 * Projects world positions onto a still map image. The player and the targets go through the same
 * place step every frame, which borrows its projection and heading from MiniMapRadar.
 */
#include "view/SimpleMiniMap.h"

#include "platform/core/ContentCheck.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "view/MiniMapRadar.h"

void SimpleMiniMap::targetObjects::describe(Describer& d) {
    d.field("transform", transform);
    d.field("icon", icon);
}

void SimpleMiniMap::describe(Describer& d) {
    d.field("miniMapRect", miniMapRect);
    d.field("playerIcon", playerIcon);
    d.field("player", player);
    d.field("targets", targets);
    d.field("terrainScale", terrainScale);
}

void SimpleMiniMap::checkContent(ContentCheck& check) {
    // Written as a negated comparison so that a NaN component is reported along with zero and
    // negative ones.
    if (!(terrainScale.x > 0.0f) || !(terrainScale.y > 0.0f))
        check.report(*this, "terrainScale", "both components must be above 0");
}

void SimpleMiniMap::onCreate() {
    miniMapRect = Ref<RectTransform>(object().get<RectTransform>());
}

void SimpleMiniMap::onFrame() {
    if (!miniMapRect) return;
    if (player && playerIcon) place(*player, *playerIcon);
    for (const targetObjects& t : targets)
        if (t.transform && t.icon) place(*t.transform, *t.icon);
}

void SimpleMiniMap::place(const SceneObject& tracked, Image& icon) {
    RectTransform* rect = icon.rectTransform();
    if (!rect) return;
    // On a map 200 wide with terrainScale.x 1000, a world x of 250 lands at 50. The size is read
    // on each call, so a resized map needs no other update.
    rect->setAnchoredPosition(
        MiniMapRadar::mapPosition(tracked.transform.position(), terrainScale, miniMapRect->size()));
    rect->transform().setLocalEulerAngles({0.0f, 0.0f, -MiniMapRadar::headingOf(tracked)});
}
