// Registers the physics components (RigidBody and the colliders) by name, so that scene files can use them.
//
//     registerPhysicsTypes(engine.registry);   // PlatformTypes.cpp does this for every engine
#pragma once

class Registry;

void registerPhysicsTypes(Registry& registry);
