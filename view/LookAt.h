// LookAt: a sign in the world that turns its forward axis towards `mainCamera` every frame. It keeps its
// rotation while the camera sits on it or straight above or below it.
#pragma once

#include "platform/core/SceneObject.h"

class LookAt : public Behaviour {
public:
    Ref<SceneObject> mainCamera;

    void describe(Describer& d) override;
    void onFrame() override;
};
