// Registers the car-physics package's components by name, so that scene files can use them.
//
//     registerVehicleTypes(engine.registry);   // PlatformTypes.cpp does this for every engine
#pragma once

class Registry;

void registerVehicleTypes(Registry& registry);
