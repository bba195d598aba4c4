#include "missions/register.h"

#include "missions/MissionObjectiveText.h"
#include "missions/TypeWriter.h"

void registerMissions(Registry& r) {
    r.add<MissionObjectiveText>("MissionObjectiveText");
    r.add<TypeWriter>("TypeWriter");
}
