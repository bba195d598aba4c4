/*
 * Ties each component type of the package to the name that scene files use for it. The strings are
 * therefore part of the file format: changing one breaks the scenes that use it. WaterVehicle is
 * not listed because it is abstract and can't be created; a game registers its derived class.
 */
#include "platform/vehicle/VehicleTypes.h"

#include "platform/core/Registry.h"
#include "platform/vehicle/VehicleAutopilot.h"
#include "platform/vehicle/VehicleButton.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleKeyInput.h"
#include "platform/vehicle/VehicleSteeringWheel.h"
#include "platform/vehicle/VehicleTouchControls.h"
#include "platform/vehicle/WaterAutopilot.h"

void registerVehicleTypes(Registry& registry) {
    registry.add<VehicleController>("VehicleController");
    registry.add<VehicleCamera>("VehicleCamera");
    registry.add<VehicleKeyInput>("VehicleKeyInput");
    registry.add<VehicleAutopilot>("VehicleAutopilot");
    registry.add<VehicleButton>("VehicleButton");
    registry.add<VehicleSteeringWheel>("VehicleSteeringWheel");
    registry.add<VehicleTouchControls>("VehicleTouchControls");
    registry.add<WaterAutopilot>("WaterAutopilot");
}
