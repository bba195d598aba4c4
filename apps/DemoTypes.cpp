/*
 * Ties each demo behaviour class to the type name that scene data uses.
 */
#include "apps/DemoTypes.h"

#include "apps/DemoBeacon.h"
#include "apps/DemoSpinner.h"
#include "platform/core/Registry.h"

void registerDemoTypes(Registry& registry) {
    registry.add<DemoSpinner>("DemoSpinner");
    registry.add<DemoBeacon>("DemoBeacon");
}
