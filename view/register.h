// Registers the world-view behaviours (the minimaps) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerView(Registry& registry);
