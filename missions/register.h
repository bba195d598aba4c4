// Registers the mission behaviours (checkpoint courses, level-clear zones, destinations and rings) with the
// engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerMissions(Registry& registry);
