/*
 * Holds the GLSL ES sources of the renderer's passes as raw strings, a vertex and a fragment
 * shader for each. The scene pair is one source for many programs: SEA, UNLIT, TEXTURED and
 * SHADOWS switch its inputs, outputs and lighting. GLSL wants the version directive first, so
 * those defines have to go in right after it, and the same set into both stages, or their in and
 * out variables no longer match. The shadow pair draws the depths that the scene's SHADOWS variant
 * compares against, so both need the same light matrix.
 */
#include "platform/gles3/Shaders.h"

#include "platform/gles3/MeshData.h"

// The sea's vertex shader lays the sea's grid (MeshData.h) on its plane in whole cells.
static_assert(seaGridCells == 160, "kSeaCells below counts the sea grid's cells");

const char* const kSceneVertexShader = R"(#version 300 es
#ifdef SEA
// The sea's grid gives its vertices as whole cells from the camera's cell, w = 0 (see seaGridPoint); any
// other mesh drawn with the sea's shader gives its positions, w = 1.
layout(location = 0) in vec4 aPosition;
#else
layout(location = 0) in vec3 aPosition;
#endif
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColour;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTime;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec3 vEye;
#ifdef SEA
out vec3 vNormal;
out vec4 vColour;
#else
out vec4 vLit;
#ifndef UNLIT
out vec3 vSun;
#endif
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWS
out vec3 vLight;
#endif
#ifdef SEA
const float kSeaCells = 160.0;
// Where a vertex of the sea's grid lies on its plane (a unit square in XZ): `cells` from the cell under the
// camera, which moves in steps of 8 cells, so that the coarser rings' vertices stay where they are as the
// camera goes; vertices beyond the plane are held at its edge, and their squares fold away.
vec3 seaGridPoint(vec2 cells, mat4 model) {
    vec3 toEye = uCameraPosition - model[3].xyz;
    vec3 x = model[0].xyz, z = model[2].xyz;
    vec2 eye = vec2(dot(toEye, x) / max(dot(x, x), 1e-12), dot(toEye, z) / max(dot(z, z), 1e-12));
    vec2 centre = clamp(floor((eye + 0.5) * (kSeaCells / 8.0) + 0.5) * 8.0, 0.0, kSeaCells);
    vec2 uv = clamp(centre + cells, 0.0, kSeaCells) / kSeaCells;
    return vec3(uv.x - 0.5, 0.0, uv.y - 0.5);
}
#endif
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#ifdef SEA
    bool grid = aPosition.w == 0.0;
    vec4 world = model * vec4(grid ? seaGridPoint(aPosition.xy, model) : aPosition.xyz, 1.0);
    vec4 vertexColour = grid ? vec4(1.0) : aColour; // the grid is white
#else
    vec4 world = model * vec4(aPosition, 1.0);
    vec4 vertexColour = aColour;
#endif
    // The inverse transpose up to a factor (normalised away): the cofactors, three cross products rather
    // than an inverse for every vertex.
    mat3 m = mat3(model);
    vec3 normal = normalize(mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1])) * aNormal);
    vec2 uv = aUv;
#ifdef SEA
    // Three travelling waves; the normal follows their slope.
    vec2 p = world.xz;
    float height = 0.0;
    vec2 slope = vec2(0.0);
    const vec3 waves[3] = vec3[3](vec3(0.8, 0.6, 37.0), vec3(-0.4, 0.9, 23.0), vec3(0.95, -0.3, 13.0));
    const float amplitude[3] = float[3](0.35, 0.22, 0.1);
    for (int i = 0; i < 3; ++i) {
        vec2 d = normalize(waves[i].xy);
        float k = 6.2831853 / waves[i].z;
        float w = sqrt(9.81 * k);
        float phase = dot(d, p) * k - w * uTime;
        height += amplitude[i] * sin(phase);
        slope += amplitude[i] * k * cos(phase) * d;
    }
    world.y += height;
    normal = normalize(vec3(-slope.x, 1.0, -slope.y));
    uv = p * 0.02;
#endif
    vec4 base = vertexColour * iColour;
    float diffuse = max(dot(normal, uSunDirection), 0.0);
    // From the eye: straight across a triangle (a distance is not), so the fog's distance is taken per pixel
    // and stays right on a surface of a few hundred metres.
    vEye = world.xyz - uCameraPosition;
#ifdef SEA
    vNormal = normal;
    vColour = base;
#elif defined(UNLIT)
    vLit = base;
#else
    // The sun's diffuse light per vertex (the surfaces are flat or gently curved), split at the shadow: the
    // pixel adds the sun's part where the shadow map lets it through.
    vLit = vec4(base.rgb * uAmbient, base.a);
    vSun = base.rgb * uSunColour * diffuse;
#endif
#ifdef TEXTURED
    vUv = uv;
#endif
#ifdef SHADOWS
    // Looked up a little off the surface along its normal (about a shadow-map texel), against acne, and a
    // few centimetres of the sun's depth range nearer (see the renderer), more on surfaces turned from the
    // sun. The sun's projection is orthographic (w is 1), so the map's coordinates are straight across a
    // triangle and made here.
    vec4 light = uLightViewProj * vec4(world.xyz + normal * 0.12, 1.0);
    float bias = (0.02 + 0.05 * (1.0 - diffuse)) / 250.0;
    vLight = light.xyz * 0.5 + 0.5 - vec3(0.0, 0.0, bias);
#endif
    gl_Position = uViewProj * world;
}
)";

// Shadow scales the sun's terms alone, so ambient light remains in the dark. Fog is mixed in last
// and so covers the glint and the reflection too: with uFog = (100, 300), a point 200 away is half
// fog. The max with 1.0 keeps equal fog distances from dividing by zero. On the sea, a grazing
// value of 0.5 gives a fresnel of 0.0625, thus 5% sky; seen edge-on it reaches 80% sky and full
// alpha. The shadow sampler's precision has to be declared, since GLSL ES gives that type no
// default.
const char* const kSceneFragmentShader = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vEye;
#ifdef SEA
in vec3 vNormal;
in vec4 vColour;
#else
in vec4 vLit;
#ifndef UNLIT
in vec3 vSun;
#endif
#endif
#ifdef TEXTURED
in vec2 vUv;
#endif
#ifdef SHADOWS
in vec3 vLight;
#endif
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
uniform vec3 uAmbient;
uniform vec3 uFogColour;
uniform vec2 uFog;
uniform vec3 uSkyColour;
out vec4 fragColour;

float sunShadow() {
#ifdef SHADOWS
    // One filtered look-up: the map's linear filter compares the four nearest depths (a 2 x 2 softening).
    // Beyond the map its edge answers, which the shadow pass keeps at the far depth: lit.
    return texture(uShadowMap, vLight);
#else
    return 1.0;
#endif
}

void main() {
    float fog = clamp((length(vEye) - uFog.x) / max(uFog.y - uFog.x, 1.0), 0.0, 1.0);
#ifdef SEA
    vec4 base = vColour;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 n = normalize(vNormal);
    float shadow = sunShadow();
    float diffuse = max(dot(n, uSunDirection), 0.0);
    vec3 colour = base.rgb * (uAmbient + uSunColour * diffuse * shadow);
    vec3 toEye = normalize(-vEye);
    // The powers by squaring (4, and 120 = 64 + 32 + 16 + 8): a software rasteriser works out pow() as a
    // logarithm and an exponential for every pixel.
    float grazing = 1.0 - max(dot(n, toEye), 0.0);
    float grazing2 = grazing * grazing;
    float fresnel = grazing2 * grazing2;
    colour = mix(colour, uSkyColour, clamp(fresnel * 0.8, 0.0, 0.8));
    vec3 halfway = normalize(toEye + uSunDirection);
    float g = max(dot(n, halfway), 0.0);
    float g2 = g * g, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8, g32 = g16 * g16, g64 = g32 * g32;
    colour += uSunColour * (g64 * g32 * g16 * g8) * 0.8 * shadow;
    float alpha = mix(base.a, 1.0, fresnel);
#else
    vec3 colour = vLit.rgb;
#ifndef UNLIT
    colour += vSun * sunShadow();
#endif
    float alpha = vLit.a;
#ifdef TEXTURED
    // (A surface without a picture is a variant without the look-up.)
    vec4 picture = texture(uTexture, vUv);
    colour *= picture.rgb;
    alpha *= picture.a;
#endif
#endif
    fragColour = vec4(mix(colour, uFogColour, fog), alpha);
}
)";

// Reads the position and the model matrix's four columns from the same attribute locations as the
// scene shader (0 and 4 to 7), so a vertex layout made for one suits the other. Positions are
// taken as they stand: neither the sea's grid layout nor its waves are applied here.
const char* const kShadowVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)";

// The depth comes from the rasteriser, not from this code; the constant colour is there because an
// ES 3.0 program does not link without a fragment shader. The precision line is needed too, as
// floats have no default precision in this stage.
const char* const kShadowFragmentShader = R"(#version 300 es
precision mediump float;
out vec4 fragColour;
void main() {
    fragColour = vec4(1.0);
}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), whose triangle
// contains the whole screen square. With z equal to w the depth is exactly 1, so against a depth
// buffer cleared to 1 the depth test has to accept equal values, or the sky disappears.
const char* const kSkyVertexShader = R"(#version 300 es
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
out vec3 vRay;
void main() {
    // One triangle that covers the screen, at the far plane. The far point's homogeneous coordinates are
    // straight across the screen, and so is the ray from the eye to it scaled by their w (which is positive):
    // the pixel only normalises it.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vec4 far = uInverseViewProj * vec4(p, 1.0, 1.0);
    vRay = far.xyz - uCameraPosition * far.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Both gradients start from uHorizon at up = 0, so no seam shows there; below it the colour
// darkens to 85% by up = -0.25. The clamp also keeps pow away from a negative base, where its
// result is undefined. uSunDirection has to be of unit length and point towards the sun: the
// exponent 900 (512 + 256 + 128 + 4) turns a length of 1.01 into a factor of several thousand.
const char* const kSkyFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDirection;
uniform vec3 uSunColour;
out vec4 fragColour;
void main() {
    vec3 direction = normalize(vRay);
    float up = direction.y;
    vec3 colour = mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6));
    if (up < 0.0) colour = mix(uHorizon, uHorizon * 0.85, clamp(-up * 4.0, 0.0, 1.0));
    // The sun's disc and glow, toSun^900 * 2 + toSun^12 * 0.18, by squaring (a software rasteriser works
    // out a power for every pixel, even where a branch would skip it); away from the sun (below 0.8, a glow
    // of under 1/80) nothing is added.
    float t = max(dot(direction, uSunDirection), 0.0);
    float t2 = t * t, t4 = t2 * t2, t8 = t4 * t4, t16 = t8 * t8, t32 = t16 * t16, t64 = t32 * t32;
    float t128 = t64 * t64, t256 = t128 * t128, t512 = t256 * t256;
    colour += uSunColour * ((t512 * t256 * t128 * t4 * 2.0 + t8 * t4 * 0.18) * step(0.8, t));
    fragColour = vec4(colour, 1.0);
}
)";

// There is no model matrix, so aPosition has to be in world space with the quad's corners already
// turned to the camera. aCorner goes through unchanged and is interpolated into the sprite's own
// coordinates, from which the fragment shader works out the round shape.
const char* const kParticleVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
out vec2 vCorner;
out vec4 vColour;
void main() {
    vCorner = aCorner;
    vColour = aColour;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The corners have to run from -1 to 1 for the circle to touch the quad's sides. r is the squared
// distance: halfway to the rim it is 0.25, so soft is 0.75 and the alpha is scaled by 0.5625; at a
// corner r is 2 and the pixel is dropped. The colour is not multiplied by alpha here, so the
// blending has to do that.
const char* const kParticleFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColour;
out vec4 fragColour;
void main() {
    // A soft round sprite: full in the middle, fading to nothing at the quad's inscribed circle.
    float r = dot(vCorner, vCorner);
    float soft = clamp(1.0 - r, 0.0, 1.0);
    if (soft <= 0.0) discard;
    fragColour = vec4(vColour.rgb, vColour.a * soft * soft);
}
)";

// Ids 0 to 3 give (0, 0), (1, 0), (0, 1) and (1, 1), the order a triangle strip needs, so it is
// drawn with four vertices and no buffer. Texture coordinate (0, 0) falls on the lower left, where
// GL also starts a rendered texture, so the picture stays upright.
const char* const kUpscaleVertexShader = R"(#version 300 es
out vec2 vUv;
void main() {
    // The screen as a strip of two triangles (a rectangle, which a software rasteriser copies fastest).
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colour and alpha pass through unchanged. How the enlarged pixels look, blocky or smooth, depends
// on the filter set on the texture bound to uScene.
const char* const kUpscaleFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColour;
void main() {
    fragColour = texture(uScene, vUv);
}
)";
