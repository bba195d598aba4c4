/*
 * Fetches the engine's VehicleSettings from its slot store by type.
 */
#include "platform/vehicle/VehicleSettings.h"

#include "platform/core/Engine.h"

VehicleSettings& VehicleSettings::of(Engine& engine) {
    return engine.slots.get<VehicleSettings>();
}
