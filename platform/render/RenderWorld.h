// RenderWorld: the render module's engine service. What draws registers with it while it is enabled on an
// active object — mesh, skinned-mesh and quad renderers, particle effects, cameras, lights, skies — and
// leaves when disabled or destroyed, as colliders do with the physics world. Each frame a backend asks it
// for the frame packet (FramePacket): the world builds it from what is registered, without walking the
// scene, and the backend only uploads and draws it. Headless nothing asks, and registering costs a push.
//
//     RenderWorld& world = engine.service<RenderWorld>();
//     const FramePacket& frame = world.buildPacket({1280, 720}, {.shadows = true});
//
// Views: every enabled camera, by `depth` (lower first, drawn first); cameras of equal depth draw in the
// reverse of the order they were enabled, so the camera enabled first is on top. A view that a later one
// covers entirely is marked hidden. Without a camera, a default eye 6 m up at the origin looks along +Z.
// Light and air: the first enabled Light (without one, a sun high behind the default eye) and Sky.
//
// Meshes: the primitives (box, sphere, cylinder, plane; a plane with the "sea" shader is a fine grid so that
// its waves show; quads are unit squares in X-Y), height fields (the HeightfieldSource on the renderer's
// object, such as its terrain collider, or `heightfields/NAME.png` or `.r16` named by meshName, a square
// grid for .r16), and named meshes (`meshes/NAME.glb` or `.gltf`, which the backend reads and tells the
// bounds of). Renderers whose bounding sphere lies outside every view are skipped, except into the shadow
// map while the sun's frustum holds them. Particle effects become camera-facing quads, one batch per
// effect, sorted with the see-through items. The widgets' draw list comes from the overlay painter (the
// widget layer registers one), built from the same canvas order the hit test uses.
//
// A steady frame costs a few comparisons per renderer: its world placement, bounds and the fixed part of its
// sort key are kept from frame to frame, and worked out again only when its transform or an ancestor moved
// (a registered renderer watches its Transform), when a field of the renderer or its material changed, or
// when the mesh table did (a mesh freed, bounds learnt). Culling, depth and the sort run every frame. A
// height file is read once for all the renderers that name it, so a terrain tile whose detail levels take
// turns is not read again. The packet's lists and the world's scratch keep their room across frames.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Ref.h"
#include "platform/heightfield/HeightGrid.h"
#include "platform/render/FramePacket.h"
#include "platform/render/Material.h"
#include "platform/render/Sky.h"

class Camera;
class Light;
class ParticleEffect;
class Renderer;
class Transform;

/** Fills the packet's widget list; the widget layer is one. */
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    /** Fills `out` (cleared) for a screen of `screen` pixels; `topView` places world-space canvases. */
    virtual void paintOverlay(const FrameView& topView, glm::vec2 screen, UiDrawList& out) = 0;
};

/** What a mesh id is made from. */
struct MeshSource {
    enum class Kind : std::uint8_t { Primitive, Named, Heightfield, Free };
    Kind kind = Kind::Primitive;
    std::string name;                       // a named mesh
    std::shared_ptr<const HeightGrid> grid; // a height field's samples
    glm::vec3 size{1.0f};                   // a height field's extent
    glm::vec3 origin{0.0f};                 // where a height field starts, in its object's own space
    glm::vec3 centre{0.0f};                 // bounding sphere, in the mesh's own space
    float radius = 1e9f;                    // unknown bounds are never culled
    std::uint32_t version = 0;              // counts up when the id is freed or made again
};

/** What a texture id is made from. */
struct TextureSource {
    enum class Kind : std::uint8_t { None, Material, Sprite, Bitmap };
    Kind kind = Kind::None;
    std::string name;                      // textures/NAME.png or a sprite's name
    const void* owner = nullptr;           // a bitmap's owner (a font face)
    const unsigned char* pixels = nullptr; // a bitmap: rows from the top
    int width = 0, height = 0, channels = 0;
    unsigned generation = 0; // a bitmap drawn again counts up
};

struct PacketOptions {
    bool shadows = true;    // draw the sun's shadow map (high quality)
    glm::vec2 screen{0.0f}; // the widgets' screen in pixels (the Device's); zero: the viewport
};

class RenderWorld : public EngineService {
public:
    enum FixedMesh : MeshId {
        BoxMesh,
        SphereMesh,
        CylinderMesh,
        PlaneMesh,
        SeaMesh,
        QuadMesh,
        FixedMeshCount
    };

    explicit RenderWorld(Engine& engine);
    ~RenderWorld() override;
    int order() const override { return ServiceOrder::render; }

    // ---- Registration (by the components themselves) ----
    void add(Renderer& renderer);
    void remove(Renderer& renderer);
    void add(ParticleEffect& effect);
    void remove(ParticleEffect& effect);
    void add(Camera& camera);
    void remove(Camera& camera);
    void add(Light& light);
    void remove(Light& light);
    void add(Sky& sky);
    void remove(Sky& sky);
    void setOverlayPainter(OverlayPainter* painter) { overlay_ = painter; }

    std::size_t rendererCount() const { return liveRenderers_; }
    std::size_t particleEffectCount() const { return effects_.size(); }
    std::size_t cameraCount() const { return cameras_.size(); }

    // ---- The frame ----
    /** Builds this frame's packet for a viewport of `viewport` pixels (the widgets' screen is the Device's).
     */
    const FramePacket& buildPacket(glm::ivec2 viewport, const PacketOptions& options);
    const FramePacket& packet() const { return packet_; }

    // ---- Tables ----
    const std::vector<MeshSource>& meshes() const { return meshes_; }
    const std::vector<TextureSource>& textures() const { return textures_; }
    /** The backend's word on a named mesh's bounds, once it has read it. */
    void setMeshBounds(MeshId mesh, glm::vec3 centre, float radius);
    TextureId materialTexture(std::string_view name);
    TextureId spriteTexture(std::string_view name);
    /** A bitmap in memory (a font's coverage); `generation` tells a backend when to upload it again. */
    TextureId bitmapTexture(const void* owner, const unsigned char* pixels, int width, int height,
                            int channels, unsigned generation);

private:
    struct Entry {
        Renderer* renderer = nullptr;
        enum class Kind : std::uint8_t { Mesh, Skinned, Quad } kind = Kind::Mesh;
        bool resolved = false;
        int meshKind = -1;    // the MeshKind it was resolved for
        std::string meshName; // the name it was resolved for
        MeshId mesh = BoxMesh;
        bool ownsMesh = false; // a height field made for this renderer
        const Material* material = nullptr;
        std::string shaderSeen, textureSeen;
        ShaderKind shader = ShaderKind::Lit;
        TextureId texture = 0;

        // Its placement, bounds and key, kept from frame to frame and worked out again only when something
        // they are made from changed: a move (the renderer watches its Transform), the mesh, the material or
        // its fields, the renderer's size or shadow casting, or the mesh table (a mesh freed, bounds learnt).
        bool placed = false;
        bool drawable = false; // its mesh is there: a freed one draws nothing
        bool transparent = false;
        bool castsSeen = false;
        int queueSeen = 0;
        glm::vec4 colourSeen{0.0f};
        glm::vec3 sizeSeen{0.0f};
        std::uint32_t meshesSeen = 0;
        glm::vec3 centre{0.0f}; // the bounding sphere in the world
        float radius = 0.0f;
        std::uint64_t key = 0; // its sort key but for the depth and the shadow-only bit
        DrawItem item;         // what it adds to the packet but for the key and the instance
        DrawInstance instance;
    };
    /** A draw item of this build and where it came from, sorted by the item's key. */
    struct Ordered {
        std::uint64_t key = 0;
        std::uint32_t index = 0; // into staged_
    };

    /** Works out again what changed since the last build; false when the renderer's mesh is gone. */
    bool refresh(Entry& e);
    void place(Entry& e, const Material& m);
    bool resolveMesh(Entry& e);
    bool resolveMaterial(Entry& e, const Material& m);
    MeshId namedMesh(const std::string& name);
    MeshId heightfieldMesh(const Renderer& r);
    MeshId heightfieldMesh(std::shared_ptr<const HeightGrid> grid, const HeightfieldSpec& spec);
    MeshId newMesh(MeshSource source);
    void freeMesh(MeshId id);
    void buildViews(glm::ivec2 viewport);
    void buildLight(const PacketOptions& options);
    void addRenderer(Entry& e, std::uint32_t index);
    void addParticles(const ParticleEffect& effect);
    void stage(const DrawItem& item);
    void sortItems();

    // The registered renderers are renderers_[0, liveRenderers_); the entries after them are kept, with the
    // room their texts have, for the next renderers to register.
    std::vector<Entry> renderers_;
    std::size_t liveRenderers_ = 0;
    std::vector<ParticleEffect*> effects_;
    std::vector<Camera*> cameras_; // in the order they were enabled
    std::vector<Light*> lights_;
    std::vector<Sky*> skies_;
    OverlayPainter* overlay_ = nullptr;

    std::vector<MeshSource> meshes_;
    std::vector<MeshId> freeMeshes_;
    std::uint32_t meshesVersion_ = 0; // counts up when a mesh is made, freed or told its bounds
    std::map<std::string, MeshId, std::less<>> named_;
    /** Height files read for renderers, by the renderer's meshName: a tile shown again is not read again. */
    std::map<std::string, std::shared_ptr<const HeightGrid>, std::less<>> heightFiles_;
    std::vector<TextureSource> textures_;
    std::map<std::string, TextureId, std::less<>> materialTextures_, spriteTextures_;

    FramePacket packet_;
    std::vector<DrawItem> staged_;    // scratch: this build's items in the order they were made
    std::vector<Ordered> order_;      // scratch: their keys, sorted
    std::vector<Camera*> viewOrder_;  // scratch
    std::vector<glm::vec4> frustums_; // six planes per view that is drawn
    glm::vec4 lightFrustum_[6];
    /** The world placement of `t`, each transform worked out once per build. */
    glm::mat4 worldOf(const Transform& t);
    struct Placed {
        const Transform* transform = nullptr;
        std::uint32_t stamp = 0;
    };
    std::vector<Placed> placed_;         // this build's placements (a slot of another stamp is empty): whose,
    std::vector<glm::mat4> placedWorld_; // and what (apart, so that a search reads only the keys)
    std::uint32_t stamp_ = 0;
    std::size_t placedCount_ = 0;
    const Transform* lastParent_ = nullptr; // the last renderer's parent and its placement, this build
    glm::mat4 lastParentWorld_{1.0f};
    Material defaultMaterial_;
    Sky defaultSky_;
};
