// TerrainLOD: the detail levels of one terrain tile. Every tile comes in three versions, each an object
// with a mesh renderer and this behaviour: "High N", "Medium N" and "Low N" for tile number N.
//
// Before the first frame the medium and low versions switch their renderer and its shadows off and drop
// this behaviour. The high version pairs with the other two by name and from then on shows exactly one
// of the three, by the main camera's distance on the ground plane: high below `DistanceLOD1`, medium
// below `DistanceLOD2`, low beyond, checked every `UpdateInterval` seconds of scaled time. Renderers are
// switched only when the level changes.
//
// Only "High " followed by a number that fits in 32 bits pairs ("High 07" pairs with "Medium 7"); any
// other name that contains "High" logs a warning and leaves its renderer as it is. When the version a
// distance asks for is missing, the nearest present one shows instead (the more detailed one of two
// equally near), so the tile never leaves a hole.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

/** The version of a tile being shown. */
enum class LOD_LEVEL { LOD0 = 0, LOD1 = 1, LOD2 = 2 };

class TerrainLOD : public Behaviour {
public:
    float DistanceLOD1 = 750.0f;
    float DistanceLOD2 = 1500.0f;
    float UpdateInterval = 0.2f;
    float currentTimeToInterval = 0.0f;
    Ref<MeshRenderer> LOD0;
    Ref<MeshRenderer> LOD1;
    Ref<MeshRenderer> LOD2;
    LOD_LEVEL LOD = LOD_LEVEL::LOD0;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

    /** The tile number of a high version's name ("High 7" -> 7); false for any other name. */
    static bool tileNumber(std::string_view name, std::uint32_t& out);

private:
    void show(LOD_LEVEL wanted);

    bool paired_ = false; // a high version that found its tile number
};
