/*
 * Places the camera each frame from the target's transform and two eased values, a heading and a
 * height. onFrame decides between easing and jumping; follow works out the wanted spot and lets
 * two raycasts correct it. The corrections go only into the final position, so the eased values
 * carry on undisturbed by obstacles.
 */
#include "platform/vehicle/VehicleCamera.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

void VehicleCamera::describe(Describer& d) {
    d.field("target", target);
    d.field("distance", distance);
    d.field("height", height);
    d.field("lookHeight", lookHeight);
    d.field("headingSmoothing", headingSmoothing);
    d.field("heightSmoothing", heightSmoothing);
    d.field("clearance", clearance);
    d.field("switchedOn", switchedOn_);
    d.operation("setSwitchedOn", &VehicleCamera::setSwitchedOn);
    d.operation("snap", &VehicleCamera::snap);
}

void VehicleCamera::snap() {
    placed_ = false;
}

void VehicleCamera::onFrame() {
    if (!switchedOn_ || !target) return;
    // followed_ is only compared, never dereferenced, so it may outlive its object.
    const bool jump = !placed_ || target.get() != followed_;
    follow(time().deltaTime(), jump);
}

void VehicleCamera::follow(float dt, bool jump) {
    SceneObject& t = *target;
    followed_ = &t;
    placed_ = true;
    const glm::vec3 at = t.transform.position();
    const glm::vec3 ahead = t.transform.forward();
    // The target's heading; looking straight up or down, keep the last one.
    float wantedHeading = heading_;
    if (ahead.x * ahead.x + ahead.z * ahead.z > 1e-6f)
        wantedHeading = glm::degrees(std::atan2(ahead.x, ahead.z));
    const float wantedY = at.y + height;
    if (jump) {
        heading_ = wantedHeading;
        y_ = wantedY;
    } else {
        // Takes the shorter way round: from 350 to 10 degrees the difference is -340, which
        // becomes +20.
        float turn = std::fmod(wantedHeading - heading_, 360.0f);
        if (turn > 180.0f) turn -= 360.0f;
        if (turn < -180.0f) turn += 360.0f;
        // The clamp stops a long frame from overshooting: rate 3 over 0.5 s gives 1.5, cut to 1.
        heading_ += turn * std::clamp(headingSmoothing * dt, 0.0f, 1.0f);
        y_ += (wantedY - y_) * std::clamp(heightSmoothing * dt, 0.0f, 1.0f);
    }
    const float h = glm::radians(heading_);
    const glm::vec3 look = at + glm::vec3(0, lookHeight, 0);
    glm::vec3 place = at - glm::vec3(std::sin(h), 0, std::cos(h)) * distance;
    place.y = y_;

    PhysicsWorld& physics = engine().service<PhysicsWorld>();
    const RigidBody* own = t.getInParent<RigidBody>();
    RaycastHit hit;
    // Ground or a wall between the target and the wanted place: come forward, in front of it.
    const glm::vec3 back = place - look;
    const float reach = glm::length(back);
    // With a clearance of 0.4, a hit at 4 puts the camera 3.6 from the look point; a hit nearer
    // than the clearance puts it on the look point.
    if (reach > 1e-4f && physics.raycast(look, back, reach + clearance, hit, own))
        place = look + back / reach * std::max(0.0f, hit.distance - clearance);
    // Never below the ground under the camera (looking down from the height of the look point).
    const float top = std::max(place.y, look.y) + 1.0f;
    if (physics.raycast({place.x, top, place.z}, {0, -1, 0}, top - place.y + clearance, hit, own))
        place.y = std::max(place.y, hit.point.y + clearance);

    transform().setPosition(place);
    // On the look point itself there is no direction to look in, so the rotation stays.
    if (glm::length(look - place) > 1e-4f) transform().lookAt(look);
}
