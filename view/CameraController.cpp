/*
 * Moves a camera across the ground plane towards a point offset from the player, closing part of
 * the gap each frame. onFrame changes only x and z, and does nothing for the distance setting that
 * checkContent reports.
 */
#include "view/CameraController.h"

#include <algorithm>

#include "platform/core/ContentCheck.h"
#include "platform/core/Engine.h"

void CameraController::describe(Describer& d) {
    d.field("player", player);
    d.field("offsetX", offsetX);
    d.field("offsetZ", offsetZ);
    d.field("maximumDistance", maximumDistance);
    d.field("playerVelocity", playerVelocity);
    d.field("movementX", movementX);
    d.field("movementZ", movementZ);
}

void CameraController::onFrame() {
    // Written as a negated comparison so that NaN is refused too; the divisions below rely on it.
    if (!player || !(maximumDistance > 0.0f)) return;
    const glm::vec3 target = player->transform.position();
    glm::vec3 position = transform().position();
    movementX = (target.x + offsetX - position.x) / maximumDistance;
    movementZ = (target.z + offsetZ - position.z) / maximumDistance;
    // The share of the gap closed this frame, at most the whole gap.
    const float share = std::min(playerVelocity * time().deltaTime() / maximumDistance, 1.0f);
    // `movementX` times `maximumDistance` is the full gap again. With the defaults and a frame of
    // 0.02 s the share is 10 * 0.02 / 2 = 0.1, so a gap of 4 shrinks to 3.6.
    position.x += movementX * maximumDistance * share;
    position.z += movementZ * maximumDistance * share;
    transform().setPosition(position);
}

void CameraController::checkContent(ContentCheck& check) {
    if (!(maximumDistance > 0.0f))
        check.report(*this, "maximumDistance", "must be more than 0 (the camera would never move)");
}
