// The render module's components, by the names scene files use: Camera, MeshRenderer, SkinnedMeshRenderer,
// Light, Sky.
#pragma once

class Registry;

void registerRenderTypes(Registry& registry);
