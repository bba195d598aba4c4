#include "missions/register.h"

#include "missions/AnimationControl.h"
#include "missions/CarHealthManager.h"
#include "missions/CrowdController.h"
#include "missions/HiderInTime.h"
#include "missions/HidingMachineBehaviour.h"
#include "missions/MissionObjectiveText.h"
#include "missions/RagdollScript.h"
#include "missions/TypeWriter.h"
#include "missions/WeaponHide.h"
#include "platform/anim/AnimationTypes.h"

void registerMissions(Registry& r) {
    r.add<MissionObjectiveText>("MissionObjectiveText");
    r.add<TypeWriter>("TypeWriter");
    r.add<AnimationControl>("AnimationControl");
    r.add<CarHealthManager>("CarHealthManager");
    r.add<CrowdController>("CrowdController");
    r.add<RagdollScript>("RagdollScript");
    r.add<HiderInTime>("HiderInTime");
    r.add<WeaponHide>("WeaponHide");
    animationTypes(r).addStateBehaviour<HidingMachineBehaviour>("HidingMachineBehaviour");
}
