// Registers the front end's behaviours with the engine's registry: the hub, its scrollers and level pages,
// and the two plainer main menus.
#pragma once

#include "platform/core/Registry.h"

void registerFrontend(Registry& registry);
