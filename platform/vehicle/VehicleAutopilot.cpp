#include "platform/vehicle/VehicleAutopilot.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

void VehicleAutopilot::describe(Describer& d) {
    Autopilot::describe(d);
    d.field("vehicle", vehicle);
    d.field("cruiseSpeed", cruiseSpeed);
}

void VehicleAutopilot::onDisable() {
    if (vehicle) vehicle->clearInput(*this);
}

void VehicleAutopilot::onPhysicsStep() {
    if (!vehicle) vehicle = object().getInParent<VehicleController>();
    if (!vehicle) return;
    VehicleController& car = *vehicle;
    const float step = time().physicsStep();
    VehicleInput in;
    if (state_ != State::Driving || !target) {
        in.brake = 1.0f; // done (or nothing to drive to): hold still
        car.setInput(*this, in);
        return;
    }
    elapsed_ += step;

    const Transform& me = car.transform();
    glm::vec3 to = target->transform.position() - me.position();
    to.y = 0.0f;
    distance_ = glm::length(to);
    const float speed = car.forwardSpeed();
    if (distance_ <= stopRadius) {
        in.brake = 1.0f;
        if (std::fabs(speed) < 1.0f) state_ = State::Arrived;
        car.setInput(*this, in);
        return;
    }
    if (elapsed_ >= giveUpAfter) {
        state_ = State::GaveUp;
        in.brake = 1.0f;
        car.setInput(*this, in);
        return;
    }

    const glm::vec3 local = me.inverseTransformDirection(to);
    const float angle = glm::degrees(std::atan2(local.x, local.z)); // + right, 0 ahead, +-180 behind
    if (backingFor_ > 0.0f) {
        // Stuck against something: back up with the wheels turned the other way, then try again.
        backingFor_ -= step;
        in.throttle = -1.0f;
        in.steer = backingSteer_;
        car.setInput(*this, in);
        return;
    }
    if (std::fabs(angle) > 75.0f && distance_ < 12.0f && speed < 8.0f) {
        // Close and to the side or behind, inside the turning circle: back round towards it first.
        backingFor_ = 1.0f;
        backingSteer_ = angle > 0.0f ? -1.0f : 1.0f;
        in.brake = 1.0f;
        car.setInput(*this, in);
        return;
    }
    const float lock = std::max(1.0f, car.steerLimit());
    in.steer = std::clamp(angle / lock, -1.0f, 1.0f);
    // Slow for the turn and for the stop: the speed from which braking at 3 m/s^2 stops at the radius.
    const float turnFactor = std::max(0.35f, std::cos(glm::radians(std::min(std::fabs(angle), 90.0f))));
    const float stopping = std::sqrt(2.0f * 3.0f * std::max(0.0f, distance_ - stopRadius)) * 3.6f;
    const float wanted = std::min({cruiseSpeed * turnFactor, stopping + 3.0f, cruiseSpeed});
    const float gap = wanted - speed;
    if (gap > 0.0f)
        in.throttle = std::clamp(gap / 5.0f, 0.2f, 1.0f);
    else if (gap < -3.0f)
        in.brake = std::clamp(-gap / 10.0f, 0.0f, 1.0f);

    if (in.throttle > 0.3f && std::fabs(speed) < 2.0f)
        stuckFor_ += step;
    else
        stuckFor_ = 0.0f;
    if (stuckFor_ > 1.5f) {
        stuckFor_ = 0.0f;
        backingFor_ = 1.2f;
        backingSteer_ = in.steer >= 0.0f ? -1.0f : 1.0f;
    }
    car.setInput(*this, in);
}
