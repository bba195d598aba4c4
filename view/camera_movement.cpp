/*
 * Turns and glides a camera towards a chosen model in physics steps. take_target stores the model
 * and sets a flag that onPhysicsStep reads and clears. The flag and the instance live in one slot
 * of the engine, so showroom cameras of the same engine share both.
 */
#include "view/camera_movement.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "view/Interpolation.h"

static camera_movement::Shared& shared(Engine& engine) {
    return engine.slots.get<camera_movement::Shared>();
}

Ref<camera_movement>& camera_movement::instance(Engine& engine) {
    return shared(engine).instance;
}

bool& camera_movement::move_of_tank_bool(Engine& engine) {
    return shared(engine).move_of_tank_bool;
}

void camera_movement::describe(Describer& d) {
    d.field("cur_target", cur_target);
    d.field("speed", speed);
    d.operation("take_target", &camera_movement::take_target);
    d.operation("Activeit", &camera_movement::Activeit);
}

void camera_movement::onCreate() {
    instance(engine()) = Ref<camera_movement>(this);
}

void camera_movement::onStart() {
    move_of_tank_bool(engine()) = true;
}

void camera_movement::onPhysicsStep() {
    if (!cur_target) return;
    const float step = time().physicsStep();
    Transform& me = transform();
    const glm::vec3 target = cur_target->transform.position();
    glm::quat look;
    // An easing turn: with a step of 0.02 it covers 0.04 of the remaining angle each time.
    if (lookRotationAlong(target - me.position(), look))
        me.setRotation(clampedSlerp(me.rotation(), look, 2.0f * step));
    // Measured to the model itself, not to the raised point the glide aims at. Once the flag is
    // cleared, a model that moves beyond 13 units again is followed by turning only.
    if (glm::distance(me.position(), target) > 13.0f) {
        if (move_of_tank_bool(engine()))
            me.setPosition(clampedLerp(me.position(), target + glm::vec3(0.0f, 4.0f, 0.0f),
                                       step * static_cast<float>(speed)));
    } else {
        move_of_tank_bool(engine()) = false;
    }
}

void camera_movement::take_target(SceneObject* cur_tar) {
    cur_target = Ref<SceneObject>(cur_tar);
    move_of_tank_bool(engine()) = true;
}

void camera_movement::Activeit() {
    move_of_tank_bool(engine()) = false;
}
