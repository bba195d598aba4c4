// Registers the engine's own component types (colliders, widgets, animators, ...) with a registry, so that
// scene files can name them. Every Engine does this when it is made.
#pragma once

class Registry;

void registerPlatformTypes(Registry& registry);
