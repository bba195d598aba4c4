// Sink: makes its object (a wreck) sink steadily along its own down axis, 100 units per second of scaled
// time, moved every physics step for as long as the behaviour is enabled.
#pragma once

#include "platform/core/SceneObject.h"

class Sink : public Behaviour {
public:
    void onPhysicsStep() override;
};
