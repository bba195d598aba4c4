/*
 * Registers each vehicle behaviour under a name equal to its class name, which ties that name to
 * the type in the engine's registry.
 */
#include "vehicles/register.h"

#include "vehicles/GhostRun.h"
#include "vehicles/JetSki.h"
#include "vehicles/JoyStick.h"
#include "vehicles/Obscured.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/Sink.h"
#include "vehicles/SinkInSea.h"
#include "vehicles/WheelTriggers.h"

void registerVehicles(Registry& r) {
    r.add<PlayerControl>("PlayerControl");
    r.add<GhostRun>("GhostRun");
    r.add<JetSki>("JetSki");
    r.add<JoyStick>("JoyStick");
    r.add<WheelTriggers>("WheelTriggers");
    r.add<Sink>("Sink");
    r.add<SinkInSea>("SinkInSea");
    r.add<Obscured>("Obscured");
}
