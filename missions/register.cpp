/*
 * Enters the mission classes in the engine's registry, each under a text name, in one flat list of
 * calls. Behaviours go into the registry itself, while the state behaviour goes into the animation
 * types reached through it. The function keeps no state of its own.
 */
#include "missions/register.h"

#include "missions/AnimationControl.h"
#include "missions/CarHealthManager.h"
#include "missions/CheckPoints.h"
#include "missions/CheckPointsControl.h"
#include "missions/Checkpoint.h"
#include "missions/CrowdController.h"
#include "missions/DestinationScript.h"
#include "missions/FireworkScript.h"
#include "missions/GoalGuide.h"
#include "missions/HiderInTime.h"
#include "missions/HidingMachineBehaviour.h"
#include "missions/LevelClear.h"
#include "missions/MissionObjectiveText.h"
#include "missions/RagdollScript.h"
#include "missions/Ring.h"
#include "missions/Subcheckpoint.h"
#include "missions/TypeWriter.h"
#include "missions/WeaponHide.h"
#include "missions/mycheckpoints.h"
#include "platform/anim/AnimationTypes.h"

void registerMissions(Registry& r) {
    // Each string is the key of its type and is spelled exactly like the class, lower-case
    // mycheckpoints included. The compiler does not check the spelling, so a renamed class needs a
    // decision about its string too.
    r.add<CheckPoints>("CheckPoints");
    r.add<Checkpoint>("Checkpoint");
    r.add<mycheckpoints>("mycheckpoints");
    r.add<Subcheckpoint>("Subcheckpoint");
    r.add<LevelClear>("LevelClear");
    r.add<DestinationScript>("DestinationScript");
    r.add<FireworkScript>("FireworkScript");
    r.add<GoalGuide>("GoalGuide");
    r.add<Ring>("Ring");
    r.add<CheckPointsControl>("CheckPointsControl");
    r.add<MissionObjectiveText>("MissionObjectiveText");
    r.add<TypeWriter>("TypeWriter");
    r.add<AnimationControl>("AnimationControl");
    r.add<CarHealthManager>("CarHealthManager");
    r.add<CrowdController>("CrowdController");
    r.add<RagdollScript>("RagdollScript");
    r.add<HiderInTime>("HiderInTime");
    r.add<WeaponHide>("WeaponHide");
    // This one belongs to animator states rather than to scene objects, hence the separate table.
    animationTypes(r).addStateBehaviour<HidingMachineBehaviour>("HidingMachineBehaviour");
}
