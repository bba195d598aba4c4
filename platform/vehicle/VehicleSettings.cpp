#include "platform/vehicle/VehicleSettings.h"

#include "platform/runtime/Engine.h"

VehicleSettings& VehicleSettings::of(Engine& engine) {
    return engine.slots.get<VehicleSettings>();
}
