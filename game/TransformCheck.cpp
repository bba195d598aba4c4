/*
 * Finds objects placed or scaled absurdly far out in the running scene and the kept scene. Both
 * are gathered into one list, and each object adds at most one line to the problems.
 */
#include "game/TransformCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <cmath>
#include <fmt/format.h>

namespace {
// The finite test is needed because a NaN compares false with any limit and would pass. Signs are
// ignored, so a scale of -2e6 is refused, while a value exactly at the limit is accepted.
bool within(const glm::vec3& v, float limit) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(v[i]) || std::fabs(v[i]) > limit) return false;
    return true;
}
} // namespace

int checkTransforms(Engine& engine, const std::string& file, std::vector<std::string>& problems) {
    std::vector<SceneObject*> objects;
    engine.activeScene().collectObjects(objects);
    engine.keptScene().collectObjects(objects);
    int refused = 0;
    for (const SceneObject* o : objects) {
        const glm::vec3 position = o->transform.position();
        const glm::vec3 scale = o->transform.lossyScale();
        std::string what;
        // The position is judged first and the scale only if the position is fine, so the returned
        // count equals the lines added.
        if (!within(position, maxWorldDistance))
            what = fmt::format("world position ({:g}, {:g}, {:g}) lies beyond {:g}", position.x, position.y,
                               position.z, maxWorldDistance);
        else if (!within(scale, maxWorldScale))
            what = fmt::format("world scale ({:g}, {:g}, {:g}) is above {:g}", scale.x, scale.y, scale.z,
                               maxWorldScale);
        if (what.empty()) continue;
        problems.push_back(fmt::format("{}: {}: transform: {}", file, o->path(), what));
        ++refused;
    }
    return refused;
}
