// CameraFollow: a camera rig. Every physics step the rig takes the target's position and eases its
// rotation towards the target's (by the physics step's share); the camera, the rig's first child, sits
// `distanceY` above and `distanceZ` behind the rig in the rig's own axes and looks at the target. When
// the camera sits on the target (both distances 0) or straight above or below it, it keeps its rotation.
#pragma once

#include "platform/core/SceneObject.h"

class CameraFollow : public Behaviour {
public:
    Ref<SceneObject> target;
    float distanceY = 0.0f;
    float distanceZ = 0.0f;
    /** The rig's first child, taken at creation. */
    Ref<SceneObject> cam;

    void describe(Describer& d) override;
    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
};
