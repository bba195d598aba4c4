// Menu1: an animated panel without a switcher. Whoever holds it opens or closes it through `isOpen` (the
// animator's bool "isOpen"); the panel takes input exactly while its animator rests in the state "Open".
#pragma once

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/InputGroup.h"

class Menu1 : public Behaviour {
public:
    Ref<Animator> _animator;
    Ref<InputGroup> _canvasGroup;

    void describe(Describer& d) override;
    void onCreate() override;
    void onFrame() override;

    bool isOpen() const;
    void setIsOpen(bool open);
};
