/*
 * Shifts its object down its own axis by 100 units times the step's length, so a step of 0.02 s
 * moves it 2 units.
 */
#include "vehicles/Sink.h"

#include "platform/core/Engine.h"

void Sink::onPhysicsStep() {
    transform().translate(-transform().up() * (100.0f * time().physicsStep()));
}
