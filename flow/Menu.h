// Menu: a panel of a screen, shown and hidden either by switching its object on and off (`direct`) or by
// its animator's bool "On" while its input group takes or refuses input.
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/InputGroup.h"

class Menu : public Behaviour {
public:
    Ref<InputGroup> thisCanvas;
    Ref<Animator> anim;
    bool direct = false;

    void describe(Describer& d) override;
    void onCreate() override;

    void Enable();
    void Disable();
};
