// movetonext: forwards to the next scene four seconds of scaled time after its scene starts.
#pragma once

#include "platform/core/SceneObject.h"

class movetonext : public Behaviour {
public:
    void describe(Describer& d) override;
    void onStart() override;
    void plok();
};
