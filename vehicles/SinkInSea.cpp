/*
 * Compares a vehicle's height with the sea's and takes the vehicle out of play once it is too
 * deep. onPhysicsStep does the comparing until `sinking` is set; goUnder then stops the driving,
 * hands the movement to a Sink and schedules GameOverCall, which raises the game-over flag.
 */
#include "vehicles/SinkInSea.h"

#include "flow/GamePlayControl.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "vehicles/Sink.h"

void SinkInSea::describe(Describer& d) {
    d.field("sea", sea);
    d.field("depth", depth);
    d.field("gameOverDelay", gameOverDelay);
    d.field("sinking", sinking);
    d.operation("GameOverCall", &SinkInSea::GameOverCall);
}

void SinkInSea::onStart() {
    // A sea set by the scene is kept; otherwise this is the only search, and it looks among active
    // objects.
    if (!sea) sea = Ref<SceneObject>(engine().findActiveByName("ocean"));
}

void SinkInSea::onPhysicsStep() {
    if (sinking || !sea || !sea->activeInHierarchy()) return;
    // With the surface at 0 and a depth of 0.8, a height of -0.5 is still fine and -0.9 is lost.
    if (underSea(transform().position().y, sea->transform.position().y)) goUnder();
}

void SinkInSea::goUnder() {
    // Set before anything else; onPhysicsStep tests it, so the steps below run once and the game
    // over is scheduled once.
    sinking = true;
    logInfo("sinking in the sea");
    if (VehicleController* controller = object().get<VehicleController>()) {
        // Off, and out of the physics for good: its wheels have nothing left to carry.
        controller->setSwitchedOn(false);
        controller->setEnabled(false);
    }
    if (VehicleCamera* camera = engine().findFirst<VehicleCamera>()) camera->setSwitchedOn(false);
    if (RigidBody* body = object().get<RigidBody>()) {
        // Clears the leftover motion and makes the body kinematic, so that the Sink sets the pace
        // from here.
        body->velocity = glm::vec3(0.0f);
        body->angularVelocity = glm::vec3(0.0f);
        body->setKinematic(true);
    }
    // Level, so that it goes straight down rather than along the slope it went in by.
    transform().setRotation(quatFromEuler({0.0f, transform().eulerAngles().y, 0.0f}));
    Sink* sink = object().get<Sink>();
    if (!sink) sink = &object().add<Sink>();
    sink->setEnabled(true);
    callLater("GameOverCall", gameOverDelay);
}

void SinkInSea::GameOverCall() {
    GamePlayControl::gameOver(engine()) = true;
}
