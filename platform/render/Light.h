// Light: the sun of a scene, as data: a directional light shining along its object's forward axis (+Z).
//
//     {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
//      "components": [{"type": "Light", "fields": {"colour": [1, 0.95, 0.85], "intensity": 1.1}}]}
//
// The first enabled Light on an active object lights the 3D view; without one the backend uses a sun high
// in the south-west sky. `shadows` lets the renderers that cast shadows darken the ground under them.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"

class Light : public Behaviour {
public:
    glm::vec3 colour{0.82f, 0.78f, 0.7f};
    float intensity = 1.0f;
    bool shadows = true;

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;
};
