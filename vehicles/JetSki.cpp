/*
 * Turns throttle and steering into smoothed values once per frame and applies them to the
 * transform once per physics step. A jump passes through two flags: StartJump sets `jump`,
 * reaching the floor sets `lerp`, and the pitch easing in onFrame clears both, which allows the
 * next jump. `stop` ends driving and jumping, while the easing and the jump timer carry on.
 */
#include "vehicles/JetSki.h"

#include <cmath>

#include "flow/Boundaries.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "vehicles/JoyStick.h"
#include "view/Interpolation.h"

void JetSki::describe(Describer& d) {
    d.field("minY", minY);
    d.field("maxSpeed", maxSpeed);
    d.field("maxSpeedAngle", maxSpeedAngle);
    d.field("jumpForce", jumpForce);
    d.field("sizeFactor", sizeFactor);
    d.field("jumpSound", jumpSound);
    d.field("hitSound", hitSound);
    d.field("effectAudio", effectAudio);
    d.field("isBoat", isBoat);
    d.field("currentSpeed", currentSpeed);
    d.field("currentTurnAngle", currentTurnAngle);
    d.field("currentSpeedAngle", currentSpeedAngle);
    d.field("currentMinY", currentMinY);
    d.field("zRotation", zRotation);
    d.field("moreTurn", moreTurn);
    d.field("forward", forward);
    d.field("reverse", reverse);
    d.field("jump", jump);
    d.field("lerp", lerp);
    d.field("stop", stop);
    d.operation("Move", &JetSki::Move);
    d.operation("StopMoving", &JetSki::StopMoving);
    d.operation("StartJump", &JetSki::StartJump);
}

void JetSki::onCreate() {
    rBody = Ref<RigidBody>(object().get<RigidBody>());
    myAudio = Ref<AudioSource>(object().get<AudioSource>());
}

void JetSki::onStart() {
    stop = jump = lerp = forward = reverse = false;
    currentSpeed = 0.0f;
    currentTurnAngle = 0.0f;
    currentSpeedAngle = maxSpeedAngle;
    currentMinY = minY;
    // These overwrite values loaded through describe. The steering rate becomes 10 for the jet ski
    // and 5 for the boat, and a zRotation of 0 removes the boat's roll.
    moreTurn = isBoat ? 0 : 5;
    zRotation = isBoat ? 0 : 1;
    if (!isBoat) scheduleJump();
}

void JetSki::scheduleJump() {
    callLater("StartJump", engine().random.range(1.0f, 2.0f));
}

void JetSki::onFrame() {
    const float dt = time().deltaTime();
    // Each frame closes a share of the remaining gap, so speed changes fast at first and then
    // levels off. With sizeFactor 1 and dt 0.02, full throttle from rest gives 0.02, then 0.0396.
    // Reverse tops out at 0.3 of full speed, and coasting eases at three quarters of the rate.
    if (forward)
        currentSpeed = clampedLerp(currentSpeed, 1.0f, dt * sizeFactor);
    else if (reverse)
        currentSpeed = clampedLerp(currentSpeed, -0.3f, dt * sizeFactor);
    else
        currentSpeed = clampedLerp(currentSpeed, 0.0f, dt * 0.75f * sizeFactor);

    const float x = JoyStick::inputVector(engine()).x;
    currentTurnAngle = clampedLerp(currentTurnAngle, x * sizeFactor, dt * static_cast<float>(moreTurn + 5));

    if (lerp) {
        currentSpeedAngle = clampedLerp(currentSpeedAngle, 5.0f, dt * 10.0f);
        // The threshold lies below the target of 5 because easing only creeps up on its target.
        // From -10 with dt 0.02 the angle passes 2 on the eighth frame.
        if (currentSpeedAngle >= 2.0f) jump = lerp = false;
    } else {
        currentSpeedAngle = clampedLerp(currentSpeedAngle, maxSpeedAngle, dt * 5.0f);
    }

    // Brings the floor back up after a landing has lowered it by 1, so the craft can sink briefly
    // and rise again.
    currentMinY = clampedLerp(currentMinY, minY, dt * 5.0f);

    glm::vec3 position = transform().position();
    if (position.y < currentMinY) {
        position.y = currentMinY;
        transform().setPosition(position);
        if (jump && !lerp) { // a landing
            lerp = true;
            if (effectAudio) effectAudio->playOneShot(hitSound);
            currentMinY = minY - 1.0f;
        }
        // Stops the fall from building up speed against the floor. Driving is unaffected, since
        // onPhysicsStep moves the transform directly.
        if (rBody) rBody->velocity = glm::vec3(0.0f);
    }

    if (myAudio) myAudio->pitch = std::fabs(currentSpeed) * 0.5f + 0.5f;
}

void JetSki::onPhysicsStep() {
    if (stop) return;
    Transform& t = transform();
    // The distance is per step, not per second: maxSpeed 30 at full throttle moves 0.3 units each
    // step, so another physics step length changes the real speed.
    t.translate({0.0f, 0.0f, currentSpeed * maxSpeed * 0.01f}, true);
    t.rotate({0.0f, currentSpeed * currentTurnAngle, 0.0f}, true);
    // Only the heading carries over from step to step. Pitch and roll are set afresh from speed
    // and steering, so they cannot pile up.
    const float heading = t.localEulerAngles().y;
    t.setLocalEulerAngles({currentSpeed * currentSpeedAngle, heading,
                           currentTurnAngle * -15.0f * currentSpeed * static_cast<float>(zRotation)});
}

void JetSki::StartJump() {
    if (currentSpeed > 0.9f && !jump && !stop) {
        if (rBody) {
            rBody->velocity = glm::vec3(0.0f);
            rBody->addForce({0.0f, jumpForce, 0.0f});
        }
        jump = true;
        if (effectAudio) effectAudio->playOneShot(jumpSound);
    }
    // Every call books the next one, even when no jump happened, so an extra call from elsewhere
    // would start a second chain of timers.
    scheduleJump();
}

void JetSki::onContact(const Contact& contact) {
    if (!contact.otherObject) return;
    const std::string& tag = contact.otherObject->tag;
    logInfo(tag);
    if (tag == "Terrain" && !stop) stop = true;
}

void JetSki::onTriggerEnter(Collider& volume) {
    // The boundary switches the vehicle camera off for the player's craft; the craft stops with it.
    const Boundaries* edge = volume.object().get<Boundaries>();
    if (!edge || !edge->isActiveAndEnabled()) return;
    if (object().compareTag("Player") || object().compareTag("PlayerCar")) stop = true;
}

// The order of the two tests matters. While reversing, Move(true) skips the first and clears
// `reverse` in the second, so a further Move(true) is needed to go forward. Move(false) while
// going forward switches to reverse in one call.
void JetSki::Move(bool fwd) {
    if (!reverse) forward = fwd;
    if (!forward) reverse = !fwd;
}

void JetSki::StopMoving() {
    forward = false;
    reverse = false;
}

// Writes the one vector that the on-screen stick also writes, so the last writer wins and every
// JetSki of this engine steers by it.
void JetSki::steerByStick(float x) {
    JoyStick::inputVector(engine()) = glm::vec2(x, 0.0f);
}

float JetSki::stickHeld() const {
    return JoyStick::inputVector(engine()).x;
}

void JetSki::holdThrottle(int direction) {
    // Let go of whatever is held, then press the control wanted, as a finger moving between them would.
    StopMoving();
    if (direction > 0) Move(true);
    if (direction < 0) Move(false);
}
