// CameraShake: keeps its object trembling around the world position it had before its first frame, in
// world X and Y, with two layers of smooth noise: a slow wide one (`bigRadius`, `bigSpeed`) and a fast
// narrow one (`smallRadius`, `smallSpeed`). It sets the position outright every frame, so any other
// movement of the object is overwritten; the rotation is left alone. Each shake draws its own starting
// points from the engine's random numbers, so a seed reproduces it and two shakes differ.
#pragma once

#include <optional>

#include "platform/core/SceneObject.h"
#include "view/Noise.h"

class CameraShake : public Behaviour {
public:
    float bigRadius = 3.0f;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2.0f;
    Ref<SceneObject> myTransform;
    glm::vec3 initPos{0.0f};
    std::optional<Noise> noiseBigX;
    std::optional<Noise> noiseBigY;
    std::optional<Noise> noiseSmallX;
    std::optional<Noise> noiseSmallY;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;
};
