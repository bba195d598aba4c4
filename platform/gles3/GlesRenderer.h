// GlesRenderer: draws a frame of the engine's scene data with OpenGL ES 3.0: the 3D view of the first
// enabled camera (every visible MeshRenderer and SkinnedMeshRenderer, lit by the scene's Light and Sky,
// with a sky behind and one shadow map from the sun), then the widgets of every canvas above it.
//
//     GlesRenderer renderer(engine);               // a GLES 3 context must be current
//     std::string why;
//     if (!renderer.init(why)) fail(why);          // shader compile or link errors name the driver's message
//     renderer.setQuality(RenderQuality::High);
//     renderer.drawFrame({1280, 720});             // into the window's framebuffer
//     std::vector<std::uint8_t> rgba;
//     renderer.readPixels(1280, 720, rgba);        // the same frame drawn offscreen, bottom row first
//
// One list of draw items is built per frame and sorted by a packed key (opaque before see-through, then
// material draw order, shader, texture and mesh, then depth: opaque near to far, see-through far to near).
// Consecutive items that share shader, texture and mesh become one instanced draw, with each item's
// placement and colour in a per-instance buffer, so a level of a thousand boxes in a few materials costs a
// handful of draw calls. Renderers whose bounding sphere lies outside the camera's frustum are skipped,
// except in the shadow map while the sun's frustum holds them (their shadow may fall into view).
//
// Low quality turns the shadow map off and draws the 3D view at `lowResolutionScale` of the screen,
// scaled up to it before the widgets are drawn at full resolution. A pixel budget (0: none) caps the 3D
// view's size the same way on a dense screen (a phone's browser at a high pixel ratio): the view keeps the
// screen's shape within that many pixels, and low quality scales it down further from there.
//
// Meshes: the primitives (box, sphere, cylinder, plane; a plane with the "sea" shader is a fine grid so
// that its waves show), heightfields (the samples of a TerrainCollider on the same object, or the grey PNG
// `heightfields/NAME.png` named by meshName, spread over the renderer's size), and named meshes, glTF 2.0
// files `meshes/NAME.glb` or `meshes/NAME.gltf` read through the content reader. A named mesh that cannot
// be read is logged once and drawn as a box. Skinned renderers draw their mesh rigidly at their object.
//
// Without a camera the view is taken from a default eye 6 m up at the origin looking along +Z; without a
// Light the sun stands high behind that eye.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gles3/GlProgram.h"
#include "platform/render/Material.h"
#include "platform/render/Sky.h"

class Engine;
class MeshRenderer;
class Renderer;
class Scene;
class SkinnedMeshRenderer;
class Camera;
class Light;
class TextureCache;
class UiPainter;
struct MeshData;

enum class RenderQuality { Low, High };

struct RenderStats {
    int drawCalls = 0;  // every draw call of the frame (sky, shadow, 3D, widgets)
    int sceneDraws = 0; // of the 3D view alone
    int shadowDraws = 0;
    int uiDraws = 0;
    int items = 0;  // renderers drawn
    int culled = 0; // renderers outside the frustum
};

class GlesRenderer {
public:
    static constexpr float lowResolutionScale = 0.6f;
    static constexpr int shadowMapSize = 1024;

    explicit GlesRenderer(Engine& engine);
    ~GlesRenderer();
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    /** Compiles the shaders and makes the GPU resources; false with the reason in `error`. */
    bool init(std::string& error);
    void setQuality(RenderQuality quality) { quality_ = quality; }
    RenderQuality quality() const { return quality_; }
    void setPixelBudget(long pixels) { pixelBudget_ = pixels; }
    long pixelBudget() const { return pixelBudget_; }
    /** The size the 3D view is drawn at for a screen of `viewport` pixels (quality and budget applied). */
    glm::ivec2 sceneSizeFor(glm::ivec2 viewport) const;

    /** Draws the frame into framebuffer `target` (0: the window) of `viewport` pixels. */
    void drawFrame(glm::ivec2 viewport, unsigned target = 0);
    /** Draws the frame offscreen at `width` x `height` and reads it back: RGBA, bottom row first. */
    bool readPixels(int width, int height, std::vector<std::uint8_t>& rgba);
    const RenderStats& stats() const { return stats_; }

    /** The view and projection of the frame last drawn (for tests that find where an object shows). */
    const glm::mat4& viewProj() const { return viewProj_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 colour;
    };
    struct Item {
        std::uint64_t key;
        std::uint32_t instance;
        std::uint16_t mesh;
        std::uint8_t shader;
        bool castShadows;
        unsigned texture;
    };
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        glm::ivec2 size{0, 0};
    };
    enum Shader : std::uint8_t { Lit, Sea, Unlit, ShaderCount };
    enum FixedMesh : std::uint16_t { BoxMesh, SphereMesh, CylinderMesh, PlaneMesh, SeaMesh, FixedMeshCount };

    int upload(const MeshData& data);
    int meshFor(const MeshRenderer& r, bool sea);
    int namedMesh(const std::string& name);
    int heightfieldMesh(const MeshRenderer& r);
    void forgetSceneMeshes();
    void collect(const glm::vec3& eye, const glm::vec3& forward, float farClip);
    void addItem(const Renderer& r, int mesh, const glm::mat4& model, const glm::vec3& eye,
                 const glm::vec3& forward, float farClip);
    void drawRuns(bool shadowPass, bool transparent, GlProgram* programs);
    void bindInstances(const GpuMesh& mesh, std::uint32_t first);
    bool ensureTarget(Target& t, glm::ivec2 size);
    void freeTarget(Target& t);

    Engine& engine_;
    RenderQuality quality_ = RenderQuality::High;
    long pixelBudget_ = 0;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<UiPainter> ui_;
    GlProgram scene_[ShaderCount];
    GlProgram shadow_;
    GlProgram sky_;
    unsigned emptyVao_ = 0;
    unsigned instanceBuffer_ = 0;
    std::size_t instanceBytes_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    Target lowTarget_, captureTarget_;

    std::vector<GpuMesh> meshes_;
    std::map<std::string, int, std::less<>> named_;
    std::map<const void*, int> heightfields_;
    const Scene* lastScene_ = nullptr;
    Material defaultMaterial_;
    Sky defaultSky_; // the air of a scene without a Sky

    std::vector<MeshRenderer*> renderers_;
    std::vector<SkinnedMeshRenderer*> skinned_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Sky*> skies_;
    std::vector<Item> items_;
    std::vector<Instance> instances_;
    std::vector<Instance> sortedInstances_;
    std::size_t opaqueCount_ = 0;     // opaque items, those only in the shadow map included
    std::size_t viewOpaqueCount_ = 0; // opaque items in view
    bool shadowsOn_ = false;
    glm::vec4 frustum_[6];
    glm::vec4 lightFrustum_[6];
    glm::mat4 viewProj_{1.0f};
    RenderStats stats_;
};
