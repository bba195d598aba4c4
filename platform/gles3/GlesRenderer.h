// GlesRenderer: draws the render world's frame packet (FramePacket) with OpenGL ES 3.0. It never walks the
// scene: each frame it asks the render world for the packet, turns the packet's mesh and texture ids into
// GPU resources the first time it sees them, uploads the frame's instances, particles and widget list, and
// draws the passes:
//
//   1. the sun's shadow map (high quality only): the opaque shadow casters, in and near the view;
//   2. each view that shows (cameras by depth): opaque items front to back, then the sky behind them (only
//      where nothing was drawn), then see-through items and particle batches back to front;
//   3. at low quality the 3D view is drawn at `lowResolutionScale` and scaled up (each pixel doubled); then
//      the widgets at full resolution. A pixel budget (0: none) caps the 3D view the same way on a dense
//      screen (a phone's browser at a high pixel ratio): the view keeps the screen's shape within that many
//      pixels, and low quality scales it down further from there.
//
//     GlesRenderer renderer(engine);               // a GLES 3 context must be current
//     std::string why;
//     if (!renderer.init(why)) fail(why);          // shader compile or link errors name the driver's message
//     renderer.setQuality(RenderQuality::High);       // (before init: setProgramCacheFolder, see
//     GlProgramCache) renderer.drawFrame({1280, 720});             // into the window's framebuffer
//     std::vector<std::uint8_t> rgba;
//     renderer.readPixels(1280, 720, rgba);        // the same frame drawn offscreen, bottom row first
//
// Consecutive items of the sorted packet that share shader, texture and mesh become one instanced draw, so
// a level of a thousand boxes in a few materials costs a handful of draw calls. Named meshes (glTF files
// read through the content reader) are read on first sight and their bounds told to the render world; one
// that cannot be read is logged once and drawn as a box. Height fields are built from the samples the
// packet's mesh table holds; the GPU copy of a height field goes when its renderer leaves the world.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gles3/FontAtlas.h"
#include "platform/gles3/GlProgram.h"
#include "platform/gles3/GlProgramCache.h"
#include "platform/gles3/GlWarmup.h"
#include "platform/gles3/UiPainter.h"
#include "platform/render/FramePacket.h"

class Engine;
class RenderWorld;
class TextureCache;
struct MeshData;
struct SeaGrid;

enum class RenderQuality { Low, High };

struct RenderStats {
    int drawCalls = 0;  // every draw call of the frame (sky, shadow, 3D, particles, widgets)
    int sceneDraws = 0; // of the 3D views alone
    int shadowDraws = 0;
    int particleDraws = 0;
    int uiDraws = 0;
    int items = 0;  // renderers and particle batches drawn
    int culled = 0; // renderers outside the views
};

class GlesRenderer : private TextureResolver {
public:
    static constexpr float lowResolutionScale = 0.5f;
    static constexpr int shadowMapSize = 1024;

    explicit GlesRenderer(Engine& engine);
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    /** Where the driver's program binaries are kept between runs (before init; none by default). */
    void setProgramCacheFolder(std::string folder) { programCache_ = GlProgramCache(std::move(folder)); }
    const GlProgramCache& programCache() const { return programCache_; }
    /**
     * Worker threads for the start, with contexts shared with the window's made by `makeContext` (before
     * init; none by default). With them init hands the programs the first frame draws at this quality to
     * the threads, which compile them and draw each once in the state the frame draws it in (GlWarmup), and
     * the first frame waits for each as it draws with it; a program that does not build there is logged
     * then and left out, like one built on first use. Where no thread can be started the programs are built
     * at init, and each first draw makes its code as without warm-up. A start that finds the programs kept
     * by an earlier one (GlProgramCache) takes no threads.
     */
    void setWarmup(GlWarmup::ContextMaker makeContext, int threads) {
        warmupMaker_ = std::move(makeContext);
        warmupThreads_ = threads;
    }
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

    /** The view and projection of the top view last drawn (for tests that find where an object shows). */
    const glm::mat4& viewProj() const { return viewProj_; }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool shortIndices = false; // 16-bit indices (a mesh of at most 65536 vertices), else 32-bit
        std::uint32_t version = 0;
        bool made = false;
    };
    struct GpuTexture {
        unsigned id = 0;
        std::unique_ptr<FontAtlas> bitmap;
    };
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        bool textured = false; // the colour is a texture (to be drawn scaled), not a renderbuffer
        glm::ivec2 size{0, 0};
    };
    /**
     * The programs, each compiled on its first use (a lit one and the sky's at init). The scene's come in
     * variants, in this order: with a picture (+1) and with the shadow map (+2) or without.
     */
    enum ProgramId {
        LitProgram,
        LitTexturedProgram,
        LitShadowedProgram,
        LitTexturedShadowedProgram,
        SeaProgram,
        SeaTexturedProgram,
        SeaShadowedProgram,
        SeaTexturedShadowedProgram,
        UnlitProgram,
        UnlitTexturedProgram,
        ShadowProgram,
        SkyProgram,
        ParticleProgram,
        UpscaleProgram,
        ProgramCount
    };
    /** The program, compiled now if it is not yet; nullptr (logged once) when it does not build. */
    GlProgram* program(ProgramId id);
    /** Compiles program `id` (or loads it from the program cache); false with the reason in `error`. */
    bool buildProgram(ProgramId id, std::string& error);
    /** The programs the first frame draws at this quality, which the warm-up threads build. */
    std::vector<ProgramId> warmPrograms() const;
    /** Whether the program cache keeps a binary of each of warmPrograms() (a start after an earlier one). */
    bool warmProgramsKept() const;
    /** Hands warmPrograms() and the widgets' programs to the warm-up threads. */
    void startWarmup();
    /** On a warm-up thread: draws once with program `id` in the state the frame draws it in. */
    void warmDraw(ProgramId id);
    /** Waits for the warm-up job of program `id`, if it has one still out. */
    void awaitProgram(ProgramId id);
    /** Waits for the warm-up threads and logs what did not build there. */
    void finishWarmup();
    /** The scene program that draws `item` this frame (with the shadow map when the frame has one). */
    static ProgramId sceneProgram(const DrawItem& item, bool shadows);

    GpuMesh upload(const MeshData& data);
    GpuMesh upload(const SeaGrid& grid);
    /** Makes `m`'s vertex array and buffers, with the instance attributes; leaves the vertex array bound. */
    void beginMesh(GpuMesh& m, const void* vertices, std::size_t vertexBytes, const void* indices,
                   std::size_t indexBytes);
    void freeMesh(GpuMesh& m);
    /** The GPU mesh of a packet's mesh id, made on first sight. */
    const GpuMesh& gpuMesh(MeshId id);
    unsigned glTexture(TextureId id) override;
    void syncMeshes();
    void uploadFrame(const FramePacket& frame);
    void shadowPass(const FramePacket& frame);
    void viewPass(const FramePacket& frame, const FrameView& view, glm::ivec2 sceneSize, bool first);
    void opaquePass(const FramePacket& frame);
    void skyPass(const FramePacket& frame, const FrameView& view);
    void transparentPass(const FramePacket& frame, const FrameView& view);
    void setSceneUniforms(const FramePacket& frame, const FrameView& view);
    void drawMeshRun(const FramePacket& frame, std::size_t from, std::size_t to, bool shadowPass);
    void drawParticles(const FramePacket& frame, const DrawItem& item);
    void bindInstances(const GpuMesh& mesh, std::uint32_t first, unsigned buffer);
    /** The sun's shadow map, made for the first frame that draws shadows; false where the driver has none. */
    bool ensureShadowMap();
    bool ensureTarget(Target& t, glm::ivec2 size, bool textured = false);
    /** Draws the low-resolution 3D view over the whole of `target` (one textured rectangle). */
    void upscalePass(unsigned target, glm::ivec2 viewport);
    void freeTarget(Target& t);

    Engine& engine_;
    RenderWorld* world_ = nullptr;
    RenderQuality quality_ = RenderQuality::High;
    long pixelBudget_ = 0;
    std::unique_ptr<TextureCache> textures_;
    UiPainter ui_;
    GlProgramCache programCache_;
    GlProgram programs_[ProgramCount];
    bool programTried_[ProgramCount] = {};
    bool programBuilt_[ProgramCount] = {};
    std::string programError_[ProgramCount]; // why a program built on a warm-up thread did not build
    std::string uiError_;       // why the widgets' program built on a warm-up thread did not build
    int warmJob_[ProgramCount]; // the warm-up job building each program; -1: none, or done and seen
    int uiJob_ = -1;            // the warm-up job building the widgets' program; -1: none, or done and seen
    GlWarmup::ContextMaker warmupMaker_;
    int warmupThreads_ = 0;
    GlWarmup warmup_;
    bool giveBackMemory_ = false; // the warm-up's threads are gone, their heap not yet trimmed
    unsigned emptyVao_ = 0;
    unsigned instanceBuffer_ = 0;
    std::size_t instanceBytes_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0, particleIbo_ = 0;
    std::size_t particleBytes_ = 0, particleQuads_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    bool shadowMapRefused_ = false;
    Target lowTarget_, captureTarget_;

    std::vector<GpuMesh> meshes_;         // by MeshId
    std::vector<GpuTexture> gpuTextures_; // by TextureId
    std::vector<std::uint32_t> quadIndices_;
    glm::mat4 viewProj_{1.0f};
    RenderStats stats_;
};
