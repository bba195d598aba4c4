/*
 * Ties the physics components to the text names under which scene files ask for them. The strings
 * are part of the scene format: changing one breaks scenes that use it, while renaming the class
 * does not.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TerrainCollider.h"

void registerPhysicsTypes(Registry& registry) {
    registry.add<RigidBody>("RigidBody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<TerrainCollider>("TerrainCollider");
    registry.add<Joint>("Joint");
}
