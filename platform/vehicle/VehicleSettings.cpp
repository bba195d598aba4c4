#include "platform/vehicle/VehicleSettings.h"

bool VehicleSettings::tiltSteering = false;
bool VehicleSettings::steeringWheel = false;
