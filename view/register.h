// Registers the camera and world-view behaviours with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerView(Registry& registry);
