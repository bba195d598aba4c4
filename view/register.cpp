/*
 * Pairs each view behaviour's type with the string the registry knows it by. The strings are
 * separate from the types, so renaming a class does not change them. Noise has no entry because it
 * is not a Behaviour.
 */
#include "view/register.h"

#include "view/CameraController.h"
#include "view/CameraFollow.h"
#include "view/CameraScript.h"
#include "view/CameraShake.h"
#include "view/LookAt.h"
#include "view/MiniMapRadar.h"
#include "view/SimpleMiniMap.h"
#include "view/TerrainLOD.h"
#include "view/camera_movement.h"

void registerView(Registry& r) {
    r.add<MiniMapRadar>("MiniMapRadar");
    r.add<SimpleMiniMap>("SimpleMiniMap");
    r.add<CameraController>("CameraController");
    r.add<CameraFollow>("CameraFollow");
    r.add<CameraScript>("CameraScript");
    r.add<LookAt>("LookAt");
    r.add<camera_movement>("camera_movement");
    r.add<CameraShake>("CameraShake");
    r.add<TerrainLOD>("TerrainLOD");
}
