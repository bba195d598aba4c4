#include "view/MiniMapRadar.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/ContentCheck.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"

void MiniMapRadar::targetObjects::describe(Describer& d) {
    d.field("transform", transform);
    d.field("icon", icon);
}

void MiniMapRadar::describe(Describer& d) {
    d.field("miniMapRect", miniMapRect);
    d.field("playerIcon", playerIcon);
    d.field("dummyIcon", dummyIcon);
    d.field("player", player);
    d.field("viewArea", viewArea);
    d.field("maskRect", maskRect);
    d.field("targets", targets);
    d.field("terrainScale", terrainScale);
    d.field("cirularView", cirularView);
    d.field("invertX_Axis", invertX_Axis);
    d.field("invertY_Axis", invertY_Axis);
    d.field("iX", iX);
    d.field("iY", iY);
    d.field("mainCamera", mainCamera);
}

void MiniMapRadar::checkContent(ContentCheck& check) {
    if (!(terrainScale.x > 0.0f) || !(terrainScale.y > 0.0f))
        check.report(*this, "terrainScale", "both components must be above 0");
}

glm::vec2 MiniMapRadar::mapPosition(const glm::vec3& p, glm::vec2 terrainScale, glm::vec2 mapSize) {
    const float x = terrainScale.x != 0.0f ? p.x / terrainScale.x * mapSize.x : 0.0f;
    const float y = terrainScale.y != 0.0f ? p.z / terrainScale.y * mapSize.y : 0.0f;
    return {std::isfinite(x) ? x : 0.0f, std::isfinite(y) ? y : 0.0f};
}

glm::vec2 MiniMapRadar::clampToWindow(glm::vec2 point, glm::vec2 size, bool circular) {
    if (circular) {
        const float radius = size.x * 0.5f;
        const float length = glm::length(point);
        if (length > radius) return radius > 0.0f ? point / length * radius : glm::vec2(0.0f);
        return point;
    }
    const float x = size.x != 0.0f ? std::clamp(point.x / size.x, -0.5f, 0.5f) * size.x : 0.0f;
    const float y = size.y != 0.0f ? std::clamp(point.y / size.y, -0.5f, 0.5f) * size.y : 0.0f;
    return {x, y};
}

float MiniMapRadar::headingOf(const SceneObject& o) {
    return o.transform.eulerAngles().y;
}

void MiniMapRadar::onCreate() {
    miniMapRect = Ref<RectTransform>(object().get<RectTransform>());
    mainCamera = Ref<Camera>(Camera::main(engine()));
}

void MiniMapRadar::onStart() {
    if (viewArea)
        if (Mask* mask = viewArea->object().get<Mask>()) mask->setEnabled(false);
    if (maskRect)
        if (Mask* mask = maskRect->object().get<Mask>()) mask->setEnabled(true);
    iX = invertX_Axis ? -1 : 1;
    iY = invertY_Axis ? -1 : 1;
}

void MiniMapRadar::onFrame() {
    // Looked up every frame, so that a level that swaps its cameras turns the map with the new one.
    mainCamera = Ref<Camera>(Camera::main(engine()));
    if (!miniMapRect || !viewArea) return;
    if (player && playerIcon && !placePlayer()) return;
    for (const targetObjects& t : targets)
        if (t.transform && t.icon) placeTarget(*t.transform, *t.icon);
}

bool MiniMapRadar::placePlayer() {
    RectTransform* icon = playerIcon->rectTransform();
    if (!icon) return true;
    icon->setAnchoredPosition(mapPosition(player->transform.position(), terrainScale, miniMapRect->size()));
    icon->transform().setLocalEulerAngles({0.0f, 0.0f, -headingOf(*player)});
    if (mainCamera)
        miniMapRect->transform().setLocalEulerAngles({0.0f, 0.0f, headingOf(mainCamera->object())});
    const glm::vec3 onScreen = icon->transform().position();
    glm::vec2 local;
    if (!screenPointToLocalPoint(*viewArea, {onScreen.x, onScreen.y}, nullptr, local)) return false;
    const glm::vec2 va = viewArea->anchoredPosition;
    const glm::vec2 vs = viewArea->size();
    const glm::vec2 m = miniMapRect->anchoredPosition;
    miniMapRect->setAnchoredPosition({va.x - local.x + m.x - 0.5f * vs.x * static_cast<float>(iX),
                                      va.y - local.y + m.y - 0.5f * vs.y * static_cast<float>(iY)});
    return true;
}

void MiniMapRadar::placeTarget(const SceneObject& target, Image& icon) {
    RectTransform* probe = dummyIcon ? dummyIcon->rectTransform() : nullptr;
    RectTransform* shown = icon.rectTransform();
    if (!probe || !shown) return;
    probe->setAnchoredPosition(mapPosition(target.transform.position(), terrainScale, miniMapRect->size()));
    probe->transform().setLocalEulerAngles({0.0f, 0.0f, -headingOf(target)});
    const glm::vec3 onScreen = probe->transform().position();
    glm::vec2 local;
    if (!screenPointToLocalPoint(*viewArea, {onScreen.x, onScreen.y}, nullptr, local)) return;
    shown->setAnchoredPosition(clampToWindow(local, viewArea->size(), cirularView));
    shown->transform().setRotation(probe->transform().rotation());
}
