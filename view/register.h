// Registers the camera and world-view behaviours (follow cameras, camera shake, terrain detail levels, the
// minimaps) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerView(Registry& registry);
