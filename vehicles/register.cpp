#include "vehicles/register.h"

#include "vehicles/PlayerControl.h"

void registerVehicles(Registry& r) {
    r.add<PlayerControl>("PlayerControl");
}
