// Registers the mission behaviours (checkpoint courses, level-clear zones, destinations and rings, the
// briefing, and the pieces of mission scenes with their state behaviours) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerMissions(Registry& registry);
