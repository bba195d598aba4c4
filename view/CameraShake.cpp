/*
 * Shakes its object by adding noise to a fixed starting position. onStart records that position
 * and creates the four noise sources; onFrame advances them by the frame time and adds their sum
 * to the recorded position, so offsets do not pile up.
 */
#include "view/CameraShake.h"

#include "platform/core/Engine.h"

void CameraShake::describe(Describer& d) {
    d.field("bigRadius", bigRadius);
    d.field("bigSpeed", bigSpeed);
    d.field("smallRadius", smallRadius);
    d.field("smallSpeed", smallSpeed);
    d.field("initPos", initPos);
}

void CameraShake::onStart() {
    myTransform = Ref<SceneObject>(object());
    initPos = transform().position();
    Random& random = engine().random;
    // The sources draw from one random generator in turn, so reordering these lines changes the
    // shake that a given seed produces.
    noiseBigX.emplace(random, bigSpeed);
    noiseBigY.emplace(random, bigSpeed);
    noiseSmallX.emplace(random, smallSpeed);
    noiseSmallY.emplace(random, smallSpeed);
}

void CameraShake::onFrame() {
    // The four sources are created together, so testing one stands for the others.
    if (!myTransform || !noiseBigX) return;
    const float dt = time().deltaTime();
    const float bx = noiseBigX->next(dt);
    const float sx = noiseSmallX->next(dt);
    const float by = noiseBigY->next(dt);
    const float sy = noiseSmallY->next(dt);
    const glm::vec3 offset(bx * bigRadius + sx * smallRadius, by * bigRadius + sy * smallRadius, 0.0f);
    myTransform->transform.setPosition(initPos + offset);
}
