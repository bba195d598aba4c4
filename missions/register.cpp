#include "missions/register.h"

#include "missions/CheckPoints.h"
#include "missions/CheckPointsControl.h"
#include "missions/Checkpoint.h"
#include "missions/DestinationScript.h"
#include "missions/FireworkScript.h"
#include "missions/LevelClear.h"
#include "missions/Ring.h"
#include "missions/Subcheckpoint.h"
#include "missions/mycheckpoints.h"

void registerMissions(Registry& r) {
    r.add<CheckPoints>("CheckPoints");
    r.add<Checkpoint>("Checkpoint");
    r.add<mycheckpoints>("mycheckpoints");
    r.add<Subcheckpoint>("Subcheckpoint");
    r.add<LevelClear>("LevelClear");
    r.add<DestinationScript>("DestinationScript");
    r.add<FireworkScript>("FireworkScript");
    r.add<Ring>("Ring");
    r.add<CheckPointsControl>("CheckPointsControl");
}
