/*
 * Asks the scene for its drive goal each frame and marks it in the world with a beacon and on the
 * screen with a pointer. The goal's point is projected to pixels, place() fits it into the free
 * area, and the result is scaled back to canvas units. Without a goal both marks are hidden.
 */
#include "missions/GoalGuide.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Ui.h"

namespace {
constexpr float degrees = 57.2957795f;
}

void GoalGuide::describe(Describer& d) {
    d.field("miniMap", miniMap);
    d.field("beaconTemplate", beaconTemplate);
    d.field("pointer", pointer);
    d.field("arrow", arrow);
    d.field("distance", distance);
    d.field("markHeight", markHeight);
    d.field("edgeMargin", edgeMargin);
    d.field("topMargin", topMargin);
}

void GoalGuide::onStart() {
    if (beaconTemplate) {
        SceneObject& copy = engine().instantiate(*beaconTemplate);
        copy.setActive(false);
        beacon_ = Ref<SceneObject>(&copy);
    }
    show(false);
}

void GoalGuide::show(bool shown) {
    // Calls setActive on a change alone, since this runs every frame.
    if (beacon_ && beacon_->activeSelf() != shown) beacon_->setActive(shown);
    if (pointer && pointer->object().activeSelf() != shown) pointer->object().setActive(shown);
}

bool GoalGuide::place(glm::vec3 goal, glm::vec2 lo, glm::vec2 hi, glm::vec2& at, float& angle) {
    // If the margins overlap on a small screen, the area shrinks to a point instead of getting a
    // negative size.
    hi = glm::max(hi, lo);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    glm::vec2 p(goal.x, goal.y);
    if (goal.z > 0.0f && p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y) {
        at = p;
        angle = 180.0f; // over the goal, pointing down at it
        return true;
    }
    // Elsewhere (off the screen, under the top bar, or behind the camera: the way back): at the edge of the
    // free area, on the line from its middle toward the goal, pointing at it.
    glm::vec2 d = p - centre;
    // A point behind the camera projects mirrored, so its direction is turned round.
    if (goal.z <= 0.0f) d = -d;
    if (glm::length(d) < 1e-3f) d = {0.0f, -1.0f};
    const glm::vec2 half = (hi - lo) * 0.5f;
    // The share of d that reaches the nearer edge. With half (500, 300) and d (1000, 200) the
    // shares are 0.5 and 1.5, so t is 0.5 and the pointer stands at (500, 100) from the middle, on
    // the right edge.
    const float t = std::min(std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f,
                             std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f);
    at = centre + d * std::min(t, 1.0f);
    // atan2 gives 0 for right while the arrow's 0 is up, hence the 90 taken off: right becomes
    // -90, up 0 and down -180.
    angle = std::atan2(d.y, d.x) * degrees - 90.0f;
    return false;
}

void GoalGuide::onFrame() {
    DriveGoal goal;
    const SceneObject* player = miniMap ? miniMap->player.get() : nullptr;
    Camera* camera = Camera::main(engine());
    if (!findDriveGoal(engine().activeScene(), goal)) {
        show(false);
        return;
    }
    show(true);
    if (beacon_) beacon_->transform.setPosition(goal.point);
    if (!pointer || !camera) return;
    const glm::vec2 screen = engine().service<Ui>().screenSize();
    const Canvas* canvas = Canvas::layerOf(pointer->object());
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const glm::vec3 seen = camera->worldToScreenPoint(goal.point + glm::vec3(0.0f, markHeight, 0.0f), screen);
    glm::vec2 at;
    float angle = 0.0f;
    // Margins are in canvas units and place() works in pixels: at scale 2 an edgeMargin of 70
    // keeps 140 pixels free.
    place(seen, glm::vec2(edgeMargin * scale), screen - glm::vec2(edgeMargin, topMargin) * scale, at, angle);
    pointer->setAnchoredPosition(at / scale);
    if (arrow) arrow->transform().setLocalEulerAngles({0.0f, 0.0f, angle});
    if (distance && player) {
        const glm::vec3 from = player->transform.position();
        const float metres = glm::length(glm::vec2(goal.point.x - from.x, goal.point.z - from.z));
        distance->format("{} m", static_cast<int>(std::lround(metres)));
    }
}
