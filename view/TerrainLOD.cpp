/*
 * Switches a terrain tile between three renderers by camera distance. onStart sorts objects by
 * name: a high version looks up its partners and sets paired_, while the others hide their
 * renderer and give up this behaviour. After that onFrame works only for a paired tile, and calls
 * show when the wanted level differs from the stored one.
 */
#include "view/TerrainLOD.h"

#include <cmath>
#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

void TerrainLOD::describe(Describer& d) {
    d.field("DistanceLOD1", DistanceLOD1);
    d.field("DistanceLOD2", DistanceLOD2);
    d.field("UpdateInterval", UpdateInterval);
    d.field("currentTimeToInterval", currentTimeToInterval);
    d.field("LOD0", LOD0);
    d.field("LOD1", LOD1);
    d.field("LOD2", LOD2);
    d.field("LOD", LOD);
}

bool TerrainLOD::tileNumber(std::string_view name, std::uint32_t& out) {
    constexpr std::string_view prefix = "High ";
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return false;
    std::uint64_t n = 0;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after every digit, so n stays far below the 64-bit limit however long the name
        // is: 4294967295 passes, 4294967296 is refused.
        if (n > 0xFFFFFFFFull) return false;
    }
    out = static_cast<std::uint32_t>(n);
    return true;
}

static Ref<MeshRenderer> rendererOf(Engine& engine, const std::string& name) {
    SceneObject* o = engine.findActiveByName(name);
    return Ref<MeshRenderer>(o ? o->get<MeshRenderer>() : nullptr);
}

void TerrainLOD::onStart() {
    currentTimeToInterval = UpdateInterval;
    const std::string& name = object().name;
    if (name.find("High") == std::string::npos) {
        // Only the renderer is switched off, not the object, because the high version looks this
        // object up among the active ones by name.
        if (MeshRenderer* r = object().get<MeshRenderer>()) {
            r->setEnabled(false);
            r->castShadows = false;
        }
        engine().destroy(*this);
        return;
    }
    std::uint32_t n = 0;
    if (!tileNumber(name, n)) {
        logWarning(fmt::format(
            "TerrainLOD: \"{}\" is not \"High \" and a tile number; its renderer stays as it is", name));
        return;
    }
    paired_ = true;
    LOD0 = Ref<MeshRenderer>(object().get<MeshRenderer>());
    LOD1 = rendererOf(engine(), fmt::format("Medium {}", n));
    LOD2 = rendererOf(engine(), fmt::format("Low {}", n));
}

void TerrainLOD::onFrame() {
    if (!paired_) return;
    // The frame that brings the countdown to zero still returns; the next one checks. With an
    // interval of 0.25 and frames of 0.125, two frames count down and the third checks.
    if (currentTimeToInterval > 0.0f) {
        currentTimeToInterval -= time().deltaTime();
        return;
    }
    // Restarted before the camera test, so a missing camera is looked for again only after another
    // interval.
    currentTimeToInterval = UpdateInterval;
    const Camera* camera = Camera::main(engine());
    if (!camera) return;
    const glm::vec3 from = camera->transform().position();
    const glm::vec3 tile = transform().position();
    const float d = std::hypot(from.x - tile.x, from.z - tile.z);
    const LOD_LEVEL wanted =
        d < DistanceLOD1 ? LOD_LEVEL::LOD0 : (d < DistanceLOD2 ? LOD_LEVEL::LOD1 : LOD_LEVEL::LOD2);
    if (wanted != LOD) show(wanted);
}

void TerrainLOD::show(LOD_LEVEL wanted) {
    // Stores the level asked for, not the one found, so a tile with a missing version does not
    // come back here at every check.
    LOD = wanted;
    Ref<MeshRenderer>* versions[3] = {&LOD0, &LOD1, &LOD2};
    const int w = static_cast<int>(wanted);
    // The nearest version present, the more detailed one first at equal distance.
    int shown = -1;
    // With wanted 2 and no low version, gap 1 takes index 1, or gap 2 takes index 0 if that is
    // missing too.
    for (int gap = 0; gap < 3 && shown < 0; ++gap)
        for (const int i : {w - gap, w + gap})
            if (i >= 0 && i < 3 && *versions[i]) {
                shown = i;
                break;
            }
    for (int i = 0; i < 3; ++i)
        if (MeshRenderer* r = versions[i]->get()) r->setEnabled(i == shown);
}
