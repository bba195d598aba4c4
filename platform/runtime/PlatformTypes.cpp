/*
 * Hands one registry to the register function of each engine module in turn; a module with
 * components needs its own call here before its types can be known to that registry.
 */
#include "platform/runtime/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/VehicleTypes.h"

// One line per engine module that has components.
void registerPlatformTypes(Registry& registry) {
    (void)registry;
    registerAnimTypes(registry);
    registerRenderTypes(registry);
    registerAudioTypes(registry);
    registerUiTypes(registry);
    registerPhysicsTypes(registry);
    registerVehicleTypes(registry);
}
