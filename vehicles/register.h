// Registers the vehicle behaviours (the player's vehicle set-up) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerVehicles(Registry& registry);
