#include "platform/anim/AnimTypes.h"

#include "platform/anim/AnimationTypes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

void registerAnimTypes(Registry& registry) {
    registry.add<Animator>("Animator");
    animationTypes(registry); // the built-in properties, ready before any scene is read
}
