// Registers the ad behaviours with the engine's registry.
#pragma once

#include "platform/core/Registry.h"

void registerAds(Registry& registry);
