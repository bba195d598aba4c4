/*
 * Ties component classes to the type names that scene files use. The texts are part of the file
 * format, so changing one stops existing scenes that use it from finding their component.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/QuadRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sky.h"

void registerRenderTypes(Registry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<QuadRenderer>("QuadRenderer");
    registry.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.add<ParticleEffect>("ParticleEffect");
    registry.add<Light>("Light");
    registry.add<Sky>("Sky");
}
