// Registers the mission behaviours (and their state behaviours) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerMissions(Registry& registry);
