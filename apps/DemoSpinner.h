// DemoSpinner: turns its object about the vertical axis at a steady rate of scaled time; the demo scene's
// buoy carries one.
//
//     {"type": "DemoSpinner", "fields": {"degreesPerSecond": 90}}
#pragma once

#include "platform/core/Behaviour.h"

class DemoSpinner : public Behaviour {
public:
    float degreesPerSecond = 90.0f;
    /** Degrees turned so far. */
    float turned = 0.0f;

    void describe(Describer& d) override;
    void onFrame() override;

    void Stop() { degreesPerSecond = 0.0f; }
    void SetSpeed(float degrees) { degreesPerSecond = degrees; }
};
