// The animation module's components, for scene files: the Animator (see Animator.h). The module's other
// tables (animatable properties, state behaviour types) live in AnimationTypes.h.
#pragma once

class Registry;

void registerAnimTypes(Registry& registry);
