// The GLES 3 renderer's shader sources, `#version 300 es` only so that the same sources run on WebGL2.
//
//   scene   lit surfaces: vertex colour x material colour x texture, the sun (with its shadow map),
//           ambient light and distance fog; variants: SEA (the waves move in the vertex shader, on the sea's
//           grid laid around the camera (makeSeaGrid), with a glint of the sun and the sky's reflection)
//           and UNLIT (the colour as it is, still fogged), each with TEXTURED (the material's picture) and
//           SHADOWS (the sun's shadow map) or without: the pixels of a surface without a picture or a frame
//           without shadows do no look-up for them. The sun's diffuse light is worked out per vertex
//           (except on the sea), the fog per pixel
//   shadow  depth only, from the sun
//   sky     one triangle over the screen: the sky's gradient and the sun's disc, behind everything
//   particle camera-facing quads of the particle effects, soft round sprites blended over the scene
//   upscale the low-resolution 3D view drawn over the screen (a rectangle of two triangles, sampling it)
#pragma once

extern const char* const kSceneVertexShader;
extern const char* const kSceneFragmentShader;
extern const char* const kShadowVertexShader;
extern const char* const kShadowFragmentShader;
extern const char* const kSkyVertexShader;
extern const char* const kSkyFragmentShader;
extern const char* const kParticleVertexShader;
extern const char* const kParticleFragmentShader;
extern const char* const kUpscaleVertexShader;
extern const char* const kUpscaleFragmentShader;
