/*
 * Turns its object by a small step each frame and sums the steps.
 */
#include "apps/DemoSpinner.h"

#include "platform/core/Clock.h"
#include "platform/core/Describer.h"
#include "platform/core/Transform.h"

void DemoSpinner::describe(Describer& d) {
    d.field("degreesPerSecond", degreesPerSecond);
    d.field("turned", turned);
    d.operation("Stop", &DemoSpinner::Stop);
    d.operation("SetSpeed", &DemoSpinner::SetSpeed);
}

void DemoSpinner::onFrame() {
    // Scaling by the frame's time keeps the rate steady: 90 degrees per second over 0.5 s gives
    // 45.
    const float step = degreesPerSecond * time().deltaTime();
    transform().rotate({0.0f, step, 0.0f});
    turned += step;
}
