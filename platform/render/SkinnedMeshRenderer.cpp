/*
 * Adds the mesh name and root bone to Renderer's described fields.
 */
#include "platform/render/SkinnedMeshRenderer.h"

void SkinnedMeshRenderer::describe(Describer& d) {
    Renderer::describe(d);
    d.field("meshName", meshName);
    d.field("rootBone", rootBone);
}
