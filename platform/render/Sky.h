// Sky: how the air of a scene looks: the sky's colours overhead and at the horizon, the ambient light that
// fills shadows, and the distance fog that fades far surfaces into the horizon colour.
//
//     {"type": "Sky", "fields": {"zenith": [0.25, 0.5, 0.85], "horizon": [0.75, 0.85, 0.95],
//                                "ambient": [0.3, 0.34, 0.4], "fogStart": 120, "fogEnd": 900}}
//
// The first enabled Sky on an active object is used; without one the defaults below (a clear, sunny day).
// Fog grows linearly from `fogStart` to `fogEnd` metres from the camera.
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/Behaviour.h"

class Sky : public Behaviour {
public:
    glm::vec3 zenith{0.22f, 0.45f, 0.82f};
    glm::vec3 horizon{0.72f, 0.83f, 0.94f};
    glm::vec3 ambient{0.3f, 0.34f, 0.4f};
    float fogStart = 150.0f;
    float fogEnd = 1200.0f;

    void describe(Describer& d) override;
    void onEnable() override;
    void onDisable() override;
};
