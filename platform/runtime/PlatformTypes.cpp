#include "platform/runtime/PlatformTypes.h"

#include "platform/core/Registry.h"

// One line per engine module that has components.
void registerPlatformTypes(Registry& registry) {
    (void)registry;
}
