// SkinnedMeshRenderer: a renderer of a loaded mesh deformed by a skeleton of scene objects (characters,
// ragdolls). The bones are the subtree under `rootBone`.
//
//     {"type": "SkinnedMeshRenderer", "meshName": "lifeguard", "rootBone": "Hips", "material": "Skin"}
#pragma once

#include <string>

#include "platform/core/SceneObject.h"
#include "platform/render/Renderer.h"

class SkinnedMeshRenderer : public Renderer {
public:
    std::string meshName;
    Ref<SceneObject> rootBone;

    void describe(Describer& d) override;
};
