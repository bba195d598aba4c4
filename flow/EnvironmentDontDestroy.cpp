/*
 * Keeps one environment object across scenes and moves it between two places. onCreate claims the
 * slot and records the position that MainMenuPosition restores, while GameManager reaches
 * LevelsPosition through the slot.
 */
#include "flow/EnvironmentDontDestroy.h"

#include "platform/core/Engine.h"

Ref<EnvironmentDontDestroy>& EnvironmentDontDestroy::instance(Engine& engine) {
    return engine.slots.get<Ref<EnvironmentDontDestroy>>();
}

void EnvironmentDontDestroy::describe(Describer& d) {
    d.field("originalPosition", originalPosition);
    d.operation("MainMenuPosition", &EnvironmentDontDestroy::MainMenuPosition);
    d.operation("LevelsPosition", &EnvironmentDontDestroy::LevelsPosition);
}

void EnvironmentDontDestroy::onCreate() {
    // Has to be read before the slot is filled, or the first copy would find itself there and be
    // destroyed.
    const bool duplicate = static_cast<bool>(instance(engine()));
    if (!duplicate) instance(engine()) = this;
    engine().keepAcrossScenes(object());
    originalPosition = transform().position();
    // Last: outside a frame the destroy may take effect before this returns.
    if (duplicate) engine().destroy(object());
}

void EnvironmentDontDestroy::MainMenuPosition() {
    transform().setPosition(originalPosition);
}

void EnvironmentDontDestroy::LevelsPosition() {
    transform().setPosition(glm::vec3(0.0f));
}
