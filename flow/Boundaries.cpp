/*
 * Ends the run in two steps. Contact switches off the camera and the vehicle's controller and
 * schedules GameOverCall by the name that describe registers; that call then sets the flag held by
 * GamePlayControl.
 */
#include "flow/Boundaries.h"

#include "flow/GamePlayControl.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

void Boundaries::describe(Describer& d) {
    d.operation("GameOverCall", &Boundaries::GameOverCall);
}

void Boundaries::onTriggerEnter(Collider& other) {
    SceneObject& body = other.object();
    logInfo(body.name);
    const bool player = body.compareTag("Player");
    if (!player && !body.compareTag("PlayerCar")) return;
    callLater("GameOverCall", 3.0f);
    if (VehicleCamera* camera = engine().findFirst<VehicleCamera>()) camera->setSwitchedOn(false);
    // An object tagged Player carries the controller itself; one tagged PlayerCar is a part below
    // it.
    VehicleController* controller =
        player ? body.get<VehicleController>() : body.getInParent<VehicleController>();
    if (controller) controller->setSwitchedOn(false);
}

void Boundaries::GameOverCall() {
    GamePlayControl::gameOver(engine()) = true;
}
