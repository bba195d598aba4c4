// Registers the vehicle behaviours (the player's vehicle set-up, the water craft and their stick, wheel
// spray, sinking wrecks, forced draw order) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerVehicles(Registry& registry);
