#include "platform/vehicle/WaterAutopilot.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/WaterVehicle.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

void WaterAutopilot::describe(Describer& d) {
    Autopilot::describe(d);
    d.field("vehicle", vehicle);
}

void WaterAutopilot::onDisable() {
    if (vehicle) hold(0, 0.0f);
}

void WaterAutopilot::hold(int throttle, float steer) {
    vehicle->holdThrottle(throttle);
    vehicle->steerByStick(steer);
}

void WaterAutopilot::onPhysicsStep() {
    if (!vehicle) vehicle = Ref<WaterVehicle>(object().getInParent<WaterVehicle>());
    if (!vehicle || state_ != State::Driving) return;
    WaterVehicle& craft = *vehicle;
    const float step = time().physicsStep();
    if (!target || !craft.canMove()) {
        state_ = State::GaveUp;
        hold(0, 0.0f);
        return;
    }
    elapsed_ += step;

    const Transform& me = craft.transform();
    const glm::vec3 position = me.position();
    const glm::vec3 ahead = me.forward();
    const float heading = std::atan2(ahead.x, ahead.z);
    if (seen_ && step > 0.0f) {
        const float moved = std::hypot(position.x - lastX_, position.z - lastZ_);
        speed_ = moved / step;
        float turned = heading - lastHeading_;
        turned = std::atan2(std::sin(turned), std::cos(turned));
        // The turning circle does not depend on speed: the craft turns and moves in proportion to it. Only a
        // step after half a second under full lock measures it: the craft's turn follows the stick with a
        // lag, and a turn still building up would make the circle look far larger than it is.
        if (fullLockFor_ > 0.5f && std::fabs(turned) > 1e-4f && moved > 1e-4f &&
            std::fabs(craft.throttleState()) > 0.2f)
            turnRadius_ = std::clamp(moved / std::fabs(turned), 1.0f, 500.0f);
    }
    seen_ = true;
    lastX_ = position.x;
    lastZ_ = position.z;
    lastHeading_ = heading;

    glm::vec3 to = target->transform.position() - position;
    to.y = 0.0f;
    distance_ = glm::length(to);
    const float throttle = craft.throttleState();
    if (distance_ <= stopRadius) {
        // There: take the way off with the reverse control, then let go.
        if (throttle > 0.05f) {
            hold(-1, 0.0f);
        } else {
            hold(0, 0.0f);
            state_ = State::Arrived;
        }
        return;
    }
    if (elapsed_ >= giveUpAfter) {
        state_ = State::GaveUp;
        hold(0, 0.0f);
        return;
    }

    const glm::vec3 local = me.inverseTransformDirection(to);
    const float angle = std::atan2(local.x, local.z); // + right, 0 ahead, +-pi behind
    // A target inside the turning circle on either side can't be reached by turning: run on straight first.
    const float side = std::fabs(std::sin(angle));
    const bool insideCircle = distance_ < 2.0f * turnRadius_ * side + 1.0f && std::fabs(angle) > 0.6f;
    if (insideCircle) makingRoom_ = true;
    if (makingRoom_ && distance_ > 2.2f * turnRadius_) makingRoom_ = false;
    const float steer = makingRoom_ ? 0.0f : std::clamp(angle / 0.5f, -1.0f, 1.0f);
    fullLockFor_ = std::fabs(steer) > 0.9f ? fullLockFor_ + step : 0.0f;

    // Ease off in time: the craft runs on for about a second and a half once the throttle is let go.
    const float runOn = speed_ * 1.5f;
    if (distance_ - stopRadius > runOn || makingRoom_)
        hold(1, steer);
    else if (throttle > 0.3f)
        hold(-1, steer);
    else
        hold(throttle < 0.1f ? 1 : 0, steer);
}
