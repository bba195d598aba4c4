// Registers the game-flow behaviours with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerFlow(Registry& registry);
