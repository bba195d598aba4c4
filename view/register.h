// Registers the world-view behaviours (the minimaps, the follow and showroom cameras, the camera shake,
// the terrain detail levels) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerView(Registry& registry);
