/*
 * Reads and sets one switch per engine, so all callers on that engine share it.
 */
#include "flow/DeveloperControls.h"

#include "platform/core/Engine.h"

bool DeveloperControls::enabled(Engine& engine) {
    return engine.slots.get<DeveloperControls>().on;
}

void DeveloperControls::enable(Engine& engine, bool on) {
    engine.slots.get<DeveloperControls>().on = on;
}
