// Registers every game behaviour (all subsystem folders) with a registry.
#pragma once

class Registry;

void registerGame(Registry& registry);
