/*
 * Checks that a road vehicle can be lost to the sea and that its start and goals are not already
 * too deep. It first looks for an active "ocean" object, then for the SinkInSea next to the
 * vehicle's controller, and then casts a ray down at each spot. The spot test uses that same
 * SinkInSea, so the check and the component share one idea of depth.
 */
#include "game/ShoreCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"
#include "vehicles/SinkInSea.h"

#include <fmt/format.h>

namespace {
/** Height above a spot from which the ray looks for its ground, and how far down it looks. */
constexpr float rayStart = 80.0f;
// The ray covers heights from 80 above a spot to 120 below it.
constexpr float rayLength = 200.0f;
/** Room between the ground of a start or goal and the depth at which the vehicle is lost. */
constexpr float spare = 0.5f;
} // namespace

// The entries of `goals` must not be null, as each one is dereferenced. `problems` may already
// hold lines from other checks; only those added here are counted.
int checkShore(Engine& engine, const std::string& file, const SceneObject& vehicle, const SceneObject* start,
               const std::vector<SceneObject*>& goals, std::vector<std::string>& problems) {
    const SceneObject* ocean = engine.findActiveByName("ocean");
    if (!ocean) return 0; // no sea to go into
    const std::size_t before = problems.size();
    const VehicleController* controller = vehicle.getInChildren<VehicleController>(true);
    const SinkInSea* sink = controller ? controller->object().get<SinkInSea>() : nullptr;
    if (!sink || !sink->enabled()) {
        problems.push_back(fmt::format("{}: {}: SinkInSea: {}", file, vehicle.path(),
                                       "a road vehicle that leaves the land would drive on under the sea: "
                                       "its VehicleController has no enabled SinkInSea beside it"));
        // The spots are not tested without an enabled SinkInSea, because its depth decides what
        // counts as too deep.
        return static_cast<int>(problems.size() - before);
    }
    const float surface = ocean->transform.position().y;
    PhysicsWorld& physics = engine.service<PhysicsWorld>();
    auto onLand = [&](const SceneObject& spot, const char* what) {
        const glm::vec3 p = spot.transform.position();
        RaycastHit hit;
        if (!physics.raycast({p.x, p.y + rayStart, p.z}, {0, -1, 0}, rayLength, hit)) return;
        // The ground is tested as if it lay half a metre lower. With the surface at 0, ground at
        // -1.2 is judged as -1.7, while the message still gives the true 1.2.
        if (sink->underSea(hit.point.y - spare, surface))
            problems.push_back(fmt::format("{}: {}: {}: ground at {:.1f}, {:.1f} under the sea: the vehicle "
                                           "sinks there (SinkInSea.depth {})",
                                           file, spot.path(), what, hit.point.y, surface - hit.point.y,
                                           sink->depth));
    };
    if (start) onLand(*start, "start");
    for (const SceneObject* goal : goals)
        onLand(*goal, "goal");
    return static_cast<int>(problems.size() - before);
}
