// Registers the mission behaviours (checkpoint courses, level-clear zones, destinations and rings, the
// briefing, the mission scenes and their state behaviours) with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerMissions(Registry& registry);
