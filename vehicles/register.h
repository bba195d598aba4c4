// Registers the vehicle behaviours (the water craft, their stick, wheel spray, sinking wrecks, draw order)
// with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerVehicles(Registry& registry);
