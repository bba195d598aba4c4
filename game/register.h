// Registers every game behaviour (all subsystem folders) with a registry.
#pragma once

class Registry;

void registerGame(Registry& registry);
/** The engine's own types and every game behaviour: what a run of the game knows. */
void registerAllTypes(Registry& registry);
