// EnvironmentDontDestroy: sits on the root object of the shared environment (sea, beach, sky). The first
// copy created takes the process-wide `instance` slot and is kept across every scene change; copies in
// scenes loaded later remove their own scene object at creation. The environment has two placements: where
// it stood when the first copy was created (the main menu) and the world origin (the levels).
#pragma once

#include <glm/vec3.hpp>

#include "platform/core/SceneObject.h"

class EnvironmentDontDestroy : public Behaviour {
public:
    /** The process-wide slot of this class (the engine's slot store). */
    static Ref<EnvironmentDontDestroy>& instance(Engine& engine);

    /** World position of the object when this copy was created. */
    glm::vec3 originalPosition{0.0f};

    void describe(Describer& d) override;
    void onCreate() override;

    /** Back to `originalPosition`; rotation and scale stay. */
    void MainMenuPosition();
    /** To the world origin; rotation and scale stay. */
    void LevelsPosition();
};
