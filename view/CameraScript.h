// CameraScript: a camera that eases towards an anchor every physics step, position and rotation, by
// physics step × 6 × the blend speed in use. It starts on `camTransform1`; ChangeToTransform2 moves it to
// `camTransform2` for good. The blend speed in use eases towards the wanted one (1, or 3 after
// IncreaseLerpSpeed) and snaps to it once the gap is 0.1 or less.
#pragma once

#include "platform/core/SceneObject.h"

class CameraScript : public Behaviour {
public:
    Ref<SceneObject> camTransform1;
    Ref<SceneObject> camTransform2;
    Ref<SceneObject> targetTransform;
    float lerpSpeed = 1.0f;
    float currentLerpSpeed = 1.0f;

    void describe(Describer& d) override;
    void onStart() override;
    void onPhysicsStep() override;

    void ChangeToTransform2();
    void IncreaseLerpSpeed();
    void DecreaseLerpSpeed();
};
