// CameraController: a planar chase camera. Every frame it closes on the point (player.x + offsetX, its own
// height, player.z + offsetZ) at a rate proportional to the remaining gap: the gap divided by
// `maximumDistance`, times `playerVelocity`, per second (5 per second with the defaults). Its height and
// rotation never change.
//
// The share of the gap closed in one frame is at most all of it, so a long frame after a hitch lands on
// the point instead of flying past it; at ordinary frame times that limit is never reached. A
// `maximumDistance` of 0 or less leaves the camera where it is (`shoreline check` reports such a scene).
#pragma once

#include "platform/core/SceneObject.h"

class CameraController : public Behaviour {
public:
    Ref<SceneObject> player;
    float offsetX = -5.0f;
    float offsetZ = 0.0f;
    float maximumDistance = 2.0f;
    float playerVelocity = 10.0f;
    float movementX = 0.0f;
    float movementZ = 0.0f;

    void describe(Describer& d) override;
    void onFrame() override;
    void checkContent(ContentCheck& check) override;
};
