#include "view/MiniMapRadar.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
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

/** A turn of a screen widget by `degrees` about the axis into the screen (the same as Euler (0, 0, degrees)).
 */
static glm::quat screenTurn(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f));
}

void MiniMapRadar::onFrame() {
    // Looked up every frame, so that a level that swaps its cameras turns the map with the new one.
    mainCamera = Ref<Camera>(Camera::main(engine()));
    if (!miniMapRect || !viewArea) return;
    if (player && playerIcon && !placePlayer()) return;
    if (targets.empty() || !dummyIcon) return;
    RectTransform* probe = dummyIcon->rectTransform();
    if (!probe) return;

    // The frames of this frame's map and window, worked out once for every target. The probe's local place
    // is its anchored position plus a fixed offset (its anchor's point in the map), so each target's place
    // on screen follows from the map's matrix without laying the probe out; the probe itself is moved to
    // the last target at the end, as if it had been moved to each in turn.
    TargetFrames frames;
    frames.window = viewArea->transform().localToWorld();
    frames.windowTurnBack = glm::inverse(viewArea->transform().rotation());
    const Transform& map = miniMapRect->transform();
    Transform& probed = probe->transform();
    frames.probeOnMap = probed.parent() == &map;
    if (frames.probeOnMap) {
        frames.map = map.localToWorld();
        frames.mapTurn = map.rotation();
        frames.probeOffset = probed.localPosition() - glm::vec3(probe->anchoredPosition, 0.0f);
    }
    frames.probe = probe;
    frames.mapSize = miniMapRect->size();
    frames.windowSize = viewArea->size();

    iconRects_.resize(targets.size());
    const SceneObject* last = nullptr;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const targetObjects& t = targets[i];
        if (!t.transform || !t.icon) continue;
        // The icon's rectangle, found again only when the entry names another icon.
        auto& [image, rect] = iconRects_[i];
        if (image != t.icon || !rect) {
            image = t.icon;
            rect = Ref<RectTransform>(t.icon->rectTransform());
        }
        if (!rect) continue;
        placeTarget(*t.transform, *rect, frames);
        last = t.transform.get();
    }
    if (last && frames.probeOnMap) {
        probe->setAnchoredPosition(mapPosition(last->transform.position(), terrainScale, frames.mapSize));
        probed.setLocalRotation(screenTurn(-headingOf(*last)));
    }
}

bool MiniMapRadar::placePlayer() {
    RectTransform* icon = playerIcon->rectTransform();
    if (!icon) return true;
    icon->setAnchoredPosition(mapPosition(player->transform.position(), terrainScale, miniMapRect->size()));
    icon->transform().setLocalRotation(screenTurn(-headingOf(*player)));
    if (mainCamera) miniMapRect->transform().setLocalRotation(screenTurn(headingOf(mainCamera->object())));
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

void MiniMapRadar::placeTarget(const SceneObject& target, RectTransform& icon, const TargetFrames& frames) {
    const glm::vec2 onMap = mapPosition(target.transform.position(), terrainScale, frames.mapSize);
    const glm::quat probeTurn = screenTurn(-headingOf(target));
    glm::vec3 onScreen;
    glm::quat turn;
    if (frames.probeOnMap) {
        onScreen = glm::vec3(frames.map * glm::vec4(frames.probeOffset + glm::vec3(onMap, 0.0f), 1.0f));
        turn = glm::normalize(frames.mapTurn * probeTurn);
    } else {
        // A probe elsewhere: moved and read back through the widget layer.
        frames.probe->setAnchoredPosition(onMap);
        frames.probe->transform().setLocalRotation(probeTurn);
        onScreen = frames.probe->transform().position();
        turn = frames.probe->transform().rotation();
    }
    glm::vec2 local;
    if (!rayToPlanePoint(frames.window, Ray{glm::vec3(onScreen.x, onScreen.y, 0.0f), {0.0f, 0.0f, 1.0f}},
                         true, local))
        return;
    icon.setAnchoredPosition(clampToWindow(local, frames.windowSize, cirularView));
    if (icon.transform().parent() == &viewArea->transform())
        icon.transform().setLocalRotation(glm::normalize(frames.windowTurnBack * turn));
    else
        icon.transform().setRotation(turn);
}
