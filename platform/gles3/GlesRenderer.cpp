#include "platform/gles3/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <thread>

#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/gles3/MeshData.h"
#include "platform/gles3/Shaders.h"
#include "platform/gles3/TextureCache.h"
#include "platform/render/RenderWorld.h"

namespace {
struct ProgramSource {
    const char* name;
    const char* const* vertex;
    const char* const* fragment;
    const char* defines;
};
// In the order of GlesRenderer::ProgramId.
const ProgramSource kPrograms[] = {
    {"scene", &kSceneVertexShader, &kSceneFragmentShader, ""},
    {"scene textured", &kSceneVertexShader, &kSceneFragmentShader, "#define TEXTURED 1\n"},
    {"scene shadowed", &kSceneVertexShader, &kSceneFragmentShader, "#define SHADOWS 1\n"},
    {"scene textured shadowed", &kSceneVertexShader, &kSceneFragmentShader,
     "#define TEXTURED 1\n#define SHADOWS 1\n"},
    {"sea", &kSceneVertexShader, &kSceneFragmentShader, "#define SEA 1\n"},
    {"sea textured", &kSceneVertexShader, &kSceneFragmentShader, "#define SEA 1\n#define TEXTURED 1\n"},
    {"sea shadowed", &kSceneVertexShader, &kSceneFragmentShader, "#define SEA 1\n#define SHADOWS 1\n"},
    {"sea textured shadowed", &kSceneVertexShader, &kSceneFragmentShader,
     "#define SEA 1\n#define TEXTURED 1\n#define SHADOWS 1\n"},
    {"unlit", &kSceneVertexShader, &kSceneFragmentShader, "#define UNLIT 1\n"},
    {"unlit textured", &kSceneVertexShader, &kSceneFragmentShader, "#define UNLIT 1\n#define TEXTURED 1\n"},
    {"shadow", &kShadowVertexShader, &kShadowFragmentShader, ""},
    {"sky", &kSkyVertexShader, &kSkyFragmentShader, ""},
    {"particles", &kParticleVertexShader, &kParticleFragmentShader, ""},
    {"upscale", &kUpscaleVertexShader, &kUpscaleFragmentShader, ""},
};
/** A shadow map of `size` texels (sampled with a depth comparison) and the framebuffer that draws into it,
 * left bound. 16-bit depths: over the sun's 250 m of depth a step is 4 mm, well inside the scene shaders'
 * bias, and the map takes half the memory of a 24-bit one (which the driver keeps in 32 bits). */
void makeShadowMap(int size, unsigned& map, unsigned& fbo) {
    glGenTextures(1, &map);
    glBindTexture(GL_TEXTURE_2D, map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

/** The shadow casters' depth offset: the slope's share only. The scene shaders' bias covers a depth step (a
 * constant unit of the 16-bit map is 4 mm, and would pull the shadows' edges in). */
void casterOffset() {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 0.0f);
}

/** The depth and blend state of the opaque pass, and (after it) of the see-through one. */
void opaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
void seeThroughState() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
}
/** The sky's: tested against the opaque surfaces' depths, writing none. */
void skyState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
}
/** The scale-up's: the whole target covered, no depth, no blending. */
void upscaleState() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
}
} // namespace

GlesRenderer::GlesRenderer(Engine& engine) : engine_(engine) {
    std::fill(std::begin(warmJob_), std::end(warmJob_), -1);
}

GlesRenderer::~GlesRenderer() {
    warmup_.wait(); // nothing is freed while a warm-up thread may still draw with it
    for (GpuMesh& m : meshes_)
        freeMesh(m);
    freeTarget(lowTarget_);
    freeTarget(captureTarget_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (particleVao_) glDeleteVertexArrays(1, &particleVao_);
    if (particleVbo_) glDeleteBuffers(1, &particleVbo_);
    if (particleIbo_) glDeleteBuffers(1, &particleIbo_);
}

bool GlesRenderer::init(std::string& error) {
    // The programs every frame needs are compiled now, so that a driver that refuses them fails here: the
    // sky's, and the lit one in the variant this quality draws first (with the shadow map at high quality).
    // The others (the other variants, the sea, unlit surfaces, shadows, particles, scaling up) on first
    // use: a menu without them starts without their compile time and memory.
    // With warm-up threads these and the other programs of the first frame are built there instead, while
    // this thread goes on with the start.
    programCache_.init();
    const bool warm = warmupMaker_ && warmupThreads_ > 0 && !warmProgramsKept();
    if (!ui_.init(error, &programCache_, !warm)) return false;
    if (warm) startWarmup(); // before the rest, which overlaps it
    const ProgramId lit = quality_ == RenderQuality::High ? LitShadowedProgram : LitProgram;
    if (!warm)
        for (ProgramId id : {lit, SkyProgram}) {
            programTried_[id] = true;
            if (!buildProgram(id, error)) return false;
            programBuilt_[id] = true;
        }
    world_ = &engine_.service<RenderWorld>();
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    textures_ = std::make_unique<TextureCache>(engine_);
    // The fixed meshes, in the render world's order of its FixedMesh ids.
    meshes_.resize(RenderWorld::FixedMeshCount);
    meshes_[RenderWorld::BoxMesh] = upload(makeBox());
    meshes_[RenderWorld::SphereMesh] = upload(makeSphere());
    meshes_[RenderWorld::CylinderMesh] = upload(makeCylinder());
    meshes_[RenderWorld::PlaneMesh] = upload(makePlane(1));
    meshes_[RenderWorld::SeaMesh] = upload(makeSeaGrid());
    meshes_[RenderWorld::QuadMesh] = upload(makeQuad());

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &particleIbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIbo_);
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          at(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                          at(offsetof(ParticleVertex, corner)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                          at(offsetof(ParticleVertex, colour)));
    glBindVertexArray(0);

    meshes_.reserve(256);
    gpuTextures_.reserve(64);
    return true;
}

bool GlesRenderer::ensureShadowMap() {
    if (shadowFbo_) return true;
    if (shadowMapRefused_) return false;
    makeShadowMap(shadowMapSize, shadowMap_, shadowFbo_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (complete) return true;
    engine_.log.warning("render: the driver has no depth texture target; shadows are off");
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
    shadowFbo_ = shadowMap_ = 0;
    shadowMapRefused_ = true;
    return false;
}

GlesRenderer::ProgramId GlesRenderer::sceneProgram(const DrawItem& item, bool shadows) {
    const int textured = item.texture != 0 ? 1 : 0;
    switch (item.shader) {
    case ShaderKind::Sea:
        return static_cast<ProgramId>(SeaProgram + textured + (shadows ? 2 : 0));
    case ShaderKind::Unlit:
        return static_cast<ProgramId>(UnlitProgram + textured);
    default:
        return static_cast<ProgramId>(LitProgram + textured + (shadows ? 2 : 0));
    }
}

GlProgram* GlesRenderer::program(ProgramId id) {
    static_assert(std::size(kPrograms) == ProgramCount);
    awaitProgram(id); // built on a warm-up thread
    if (!programTried_[id]) {
        programTried_[id] = true;
        std::string why;
        programBuilt_[id] = buildProgram(id, why);
        if (!programBuilt_[id])
            engine_.log.warning(fmt::format("render: {}; what it draws is left out", why));
    }
    return programBuilt_[id] ? &programs_[id] : nullptr;
}

bool GlesRenderer::buildProgram(ProgramId id, std::string& error) {
    const ProgramSource& p = kPrograms[id];
    return programs_[id].build(p.name, *p.vertex, *p.fragment, p.defines, error, &programCache_);
}

// ---- Warming up on other threads ----

std::vector<GlesRenderer::ProgramId> GlesRenderer::warmPrograms() const {
    // The programs the menu's first frame draws at this quality, the slowest first.
    const bool high = quality_ == RenderQuality::High;
    return {high ? SeaShadowedProgram : SeaProgram, high ? LitTexturedShadowedProgram : LitTexturedProgram,
            high ? LitShadowedProgram : LitProgram, SkyProgram, high ? ShadowProgram : UpscaleProgram};
}

bool GlesRenderer::warmProgramsKept() const {
    // A start after an earlier one loads its programs' binaries, and the driver finds their code in its own
    // shader cache: threads would only add their contexts' cost.
    if (!programCache_.enabled()) return false;
    for (ProgramId id : warmPrograms()) {
        const ProgramSource& p = kPrograms[id];
        if (!programCache_.has(programCache_.keyFor(*p.vertex, *p.fragment, p.defines))) return false;
    }
    return true;
}

void GlesRenderer::startWarmup() {
    // Each program is drawn in the state of the frame's own first draw with it: in the opaque pass for lit
    // surfaces, in the see-through pass for the sea. A program drawn first in another state costs the frame
    // its compile as before.
    std::vector<std::function<void()>> jobs;
    for (ProgramId id : warmPrograms()) {
        programTried_[id] = true;
        warmJob_[id] = static_cast<int>(jobs.size());
        jobs.emplace_back([this, id, here = std::this_thread::get_id()] {
            programBuilt_[id] = buildProgram(id, programError_[id]);
            // Run here, when no thread could be started, the frame's own first draw makes the code.
            if (programBuilt_[id] && std::this_thread::get_id() != here) warmDraw(id);
        });
    }
    uiJob_ = static_cast<int>(jobs.size());
    jobs.emplace_back([this, here = std::this_thread::get_id()] {
        if (ui_.buildProgram(uiError_) && std::this_thread::get_id() != here) ui_.warmDraw();
    });
    // Not more threads than there are processors to run them.
    warmup_.start(warmupMaker_, std::min(warmupThreads_, GlWarmup::processors()), std::move(jobs));
    warmupMaker_ = nullptr;
}

void GlesRenderer::warmDraw(ProgramId id) {
    // Objects of this context only (vertex arrays and framebuffers are not shared), of the kinds the frame
    // draws with: the window's framebuffer (or the low-resolution target's formats), the shadow map's kind
    // of texture, a surface's picture, a mesh's vertex layout with one instance.
    const bool sea = id >= SeaProgram && id <= SeaTexturedShadowedProgram;
    const bool lit = id <= UnlitTexturedProgram;
    const bool textured = lit && (id - LitProgram) % 2 == 1;
    const bool shadowed = lit && id < UnlitProgram && (id - LitProgram) % 4 >= 2;
    Target target;
    unsigned shadowMap = 0, shadowFbo = 0, picture = 0, instances = 0, empty = 0;
    if (id == ShadowProgram)
        makeShadowMap(4, shadowMap, shadowFbo); // left bound
    else if (quality_ == RenderQuality::Low && id != UpscaleProgram && ensureTarget(target, {3, 3}, true))
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    else
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    GlProgram& p = programs_[id];
    glUseProgram(p.id());
    if (id == SkyProgram || id == UpscaleProgram) {
        glGenVertexArrays(1, &empty);
        glBindVertexArray(empty);
        if (id == SkyProgram) {
            skyState();
            glDrawArrays(GL_TRIANGLES, 0, 3);
        } else {
            Target low;
            if (ensureTarget(low, {3, 3}, true)) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                upscaleState();
                glUniform1i(p.uniform("uScene"), 0);
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, low.colour);
                glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            }
            freeTarget(low);
        }
        glDeleteVertexArrays(1, &empty);
    } else {
        // The sea is drawn from its grid's vertex layout, everything else from a mesh's.
        SeaGrid cell;
        cell.vertices = {{{0, 0, 0, 0}}, {{1, 0, 0, 0}}, {{0, 1, 0, 0}}};
        cell.indices = {0, 1, 2};
        GpuMesh mesh = sea ? upload(cell) : upload(makeBox());
        const DrawInstance one;
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        glBufferData(GL_ARRAY_BUFFER, sizeof one, &one, GL_STATIC_DRAW);
        bindInstances(mesh, 0, instances);
        if (id == ShadowProgram) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(1, 1, 2, 2);
            opaqueState();
            casterOffset();
        } else {
            glUniform1i(p.uniform("uTexture"), 0);
            glUniform1i(p.uniform("uShadowMap"), 1);
            if (shadowed) {
                unsigned unusedFbo = 0;
                makeShadowMap(4, shadowMap, unusedFbo);
                glDeleteFramebuffers(1, &unusedFbo);
                glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, shadowMap);
            }
            if (textured) {
                const unsigned char white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                        255, 255, 255, 255, 255, 255, 255, 255};
                glActiveTexture(GL_TEXTURE0);
                picture = TextureCache::upload(white, 2, 2, TextureUse::Surface);
                glBindTexture(GL_TEXTURE_2D, picture);
            }
            opaqueState();
            if (sea) seeThroughState();
        }
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount,
                                mesh.shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr, 1);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        freeMesh(mesh);
        glDeleteBuffers(1, &instances);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    freeTarget(target);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowMap) glDeleteTextures(1, &shadowMap);
    if (picture) glDeleteTextures(1, &picture);
}

void GlesRenderer::awaitProgram(ProgramId id) {
    if (warmJob_[id] < 0) return;
    warmup_.waitFor(static_cast<std::size_t>(warmJob_[id]));
    warmJob_[id] = -1;
}

void GlesRenderer::finishWarmup() {
    warmup_.wait();
    std::fill(std::begin(warmJob_), std::end(warmJob_), -1);
    uiJob_ = -1;
    for (int id = 0; id < ProgramCount; ++id)
        if (programTried_[id] && !programBuilt_[id] && !programError_[id].empty()) {
            engine_.log.warning(fmt::format("render: {}; what it draws is left out", programError_[id]));
            programError_[id].clear();
        }
    if (!uiError_.empty()) {
        engine_.log.warning(fmt::format("render: {}; the widgets are left out", uiError_));
        uiError_.clear();
    }
}

// ---- Meshes and textures ----

void GlesRenderer::beginMesh(GpuMesh& m, const void* vertices, std::size_t vertexBytes, const void* indices,
                             std::size_t indexBytes) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices, GL_STATIC_DRAW);
    // The instances' attributes: their buffer and places are set before each draw (bindInstances).
    for (GLuint i = 4; i <= 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
}

GlesRenderer::GpuMesh GlesRenderer::upload(const MeshData& data) {
    GpuMesh m;
    m.made = true;
    m.indexCount = static_cast<int>(data.indices.size());
    if (m.indexCount == 0) return m;
    // Half the room for the indices of a mesh that 16 bits can number (all but the largest).
    m.shortIndices = data.vertices.size() <= 65536;
    std::vector<std::uint16_t> shortIndices;
    if (m.shortIndices) shortIndices.assign(data.indices.begin(), data.indices.end());
    beginMesh(m, data.vertices.data(), data.vertices.size() * sizeof(MeshVertex),
              m.shortIndices ? static_cast<const void*>(shortIndices.data()) : data.indices.data(),
              data.indices.size() * (m.shortIndices ? sizeof(std::uint16_t) : sizeof(std::uint32_t)));
    const auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          at(offsetof(MeshVertex, colour)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, uv)));
    glBindVertexArray(0);
    return m;
}

GlesRenderer::GpuMesh GlesRenderer::upload(const SeaGrid& grid) {
    GpuMesh m;
    m.made = true;
    m.indexCount = static_cast<int>(grid.indices.size());
    m.shortIndices = true;
    beginMesh(m, grid.vertices.data(), grid.vertices.size() * sizeof(SeaGrid::Vertex), grid.indices.data(),
              grid.indices.size() * sizeof(std::uint16_t));
    // Whole cells, 4 shorts a vertex: only the sea's shader reads them (it has no normal, colour or uv).
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_SHORT, GL_FALSE, sizeof(SeaGrid::Vertex), nullptr);
    glBindVertexArray(0);
    return m;
}

void GlesRenderer::freeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

const GlesRenderer::GpuMesh& GlesRenderer::gpuMesh(MeshId id) {
    if (id >= meshes_.size()) meshes_.resize(id + 1);
    GpuMesh& gpu = meshes_[id];
    const MeshSource& source = world_->meshes()[id];
    if (gpu.made && gpu.version == source.version) return gpu;
    freeMesh(gpu);
    MeshData data;
    if (source.kind == MeshSource::Kind::Heightfield && source.grid) {
        data = makeHeightfield(source.grid->samples, source.grid->columns, source.grid->rows, source.size);
    } else if (source.kind == MeshSource::Kind::Named) {
        std::string file, why;
        for (const char* ext : {".glb", ".gltf"})
            if (engine_.content().exists("meshes/" + source.name + ext)) {
                file = "meshes/" + source.name + ext;
                break;
            }
        if (file.empty())
            engine_.log.warning(fmt::format("render: no mesh \"{}\" (meshes/{}.glb or .gltf); drawing a box",
                                            source.name, source.name));
        else if (!loadGltfMesh(engine_.content(), file, data, why))
            engine_.log.warning(fmt::format("render: {}; drawing a box", why));
        if (data.indices.empty()) data = makeBox();
        glm::vec3 centre;
        float radius = 0.0f;
        data.bounds(centre, radius);
        world_->setMeshBounds(id, centre, radius);
    }
    gpu = upload(data);
    gpu.version = source.version;
    return gpu;
}

void GlesRenderer::syncMeshes() {
    // A height field whose renderer left the world gives its GPU copy back.
    const std::vector<MeshSource>& sources = world_->meshes();
    for (std::size_t id = RenderWorld::FixedMeshCount; id < meshes_.size() && id < sources.size(); ++id)
        if (meshes_[id].made && meshes_[id].version != sources[id].version) freeMesh(meshes_[id]);
}

unsigned GlesRenderer::glTexture(TextureId id) {
    if (id == 0) return textures_->white();
    if (id >= gpuTextures_.size()) gpuTextures_.resize(id + 1);
    GpuTexture& t = gpuTextures_[id];
    const TextureSource& source = world_->textures()[id];
    switch (source.kind) {
    case TextureSource::Kind::None:
        return textures_->white();
    case TextureSource::Kind::Material:
        if (!t.id) t.id = textures_->material(source.name);
        return t.id;
    case TextureSource::Kind::Sprite:
        if (!t.id) t.id = textures_->sprite(source.name);
        return t.id;
    case TextureSource::Kind::Bitmap:
        if (!t.bitmap) t.bitmap = std::make_unique<FontAtlas>();
        t.bitmap->upload(source);
        return t.bitmap->texture();
    }
    return textures_->white();
}

// ---- Uploading the frame ----

void GlesRenderer::uploadFrame(const FramePacket& frame) {
    const std::size_t bytes = frame.instances.size() * sizeof(DrawInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (bytes > instanceBytes_) {
        instanceBytes_ = std::max(bytes, instanceBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), frame.instances.data());

    if (frame.particleVertices.empty()) return;
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const std::size_t pBytes = frame.particleVertices.size() * sizeof(ParticleVertex);
    if (pBytes > particleBytes_) {
        particleBytes_ = std::max(pBytes, particleBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(pBytes), frame.particleVertices.data());
    // Two triangles a quad, indices made once for the most quads yet seen.
    const std::size_t quads = frame.particleVertices.size() / 4;
    if (quads > particleQuads_) {
        particleQuads_ = std::max(quads, particleQuads_ * 2);
        quadIndices_.resize(particleQuads_ * 6);
        for (std::size_t q = 0; q < particleQuads_; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t six[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(six, six + 6, quadIndices_.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(quadIndices_.size() * sizeof(std::uint32_t)),
                     quadIndices_.data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
}

// ---- Drawing runs ----

void GlesRenderer::bindInstances(const GpuMesh& mesh, std::uint32_t first, unsigned buffer) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(DrawInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                          reinterpret_cast<void*>(base + offsetof(DrawInstance, colour)));
}

void GlesRenderer::drawMeshRun(const FramePacket& frame, std::size_t from, std::size_t to, bool shadowPass) {
    // Consecutive items of one mesh, shader and texture are one instanced draw (their instances are
    // consecutive too: the packet lays them out in item order).
    int current = -1;
    unsigned boundTexture = 0;
    const std::vector<DrawItem>& items = frame.items;
    for (std::size_t i = from; i < to;) {
        const DrawItem& first = items[i];
        if (first.kind != DrawItem::Kind::Mesh) break;
        std::size_t j = i + 1;
        while (j < to && items[j].kind == DrawItem::Kind::Mesh && items[j].mesh == first.mesh &&
               items[j].shader == first.shader && items[j].texture == first.texture &&
               items[j].castShadows == first.castShadows)
            ++j;
        const auto count = static_cast<GLsizei>(j - i);
        const GpuMesh& mesh = gpuMesh(first.mesh);
        const ProgramId index = sceneProgram(first, frame.light.shadows);
        GlProgram* scene = shadowPass ? nullptr : program(index);
        if (mesh.indexCount > 0 && (shadowPass ? first.castShadows : scene != nullptr)) {
            if (!shadowPass) {
                if (current != index) {
                    current = index;
                    glUseProgram(scene->id());
                }
                if (first.texture != 0) {
                    // A picture seen for the first time is uploaded here, bound to the active unit: that
                    // must be its own, not the shadow map's (unit 1, bound for the whole view).
                    glActiveTexture(GL_TEXTURE0);
                    const unsigned texture = glTexture(first.texture);
                    if (boundTexture != texture) {
                        boundTexture = texture;
                        glBindTexture(GL_TEXTURE_2D, texture);
                    }
                }
            }
            bindInstances(mesh, first.instance, instanceBuffer_);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount,
                                    mesh.shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr, count);
            ++stats_.drawCalls;
            ++(shadowPass ? stats_.shadowDraws : stats_.sceneDraws);
        }
        i = j;
    }
}

void GlesRenderer::drawParticles(const FramePacket& frame, const DrawItem& item) {
    const ParticleBatch& b = frame.particleBatches[item.instance];
    if (b.quadCount == 0) return;
    glBindVertexArray(particleVao_);
    const std::size_t firstIndex = static_cast<std::size_t>(b.firstVertex) / 4 * 6;
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(firstIndex * sizeof(std::uint32_t)));
    ++stats_.drawCalls;
    ++stats_.particleDraws;
}

// ---- The passes ----

void GlesRenderer::shadowPass(const FramePacket& frame) {
    GlProgram* shadow = program(ShadowProgram);
    if (!shadow) return;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The casters leave the map's outermost texels at the far depth: a look-up beyond the map is clamped to
    // its edge and reads lit, with no test of its own in the scene's shaders.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, shadowMapSize - 2, shadowMapSize - 2);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    casterOffset();
    glUseProgram(shadow->id());
    glUniformMatrix4fv(shadow->uniform("uLightViewProj"), 1, GL_FALSE, &frame.light.shadowViewProj[0][0]);
    drawMeshRun(frame, 0, frame.opaqueCount, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

void GlesRenderer::setSceneUniforms(const FramePacket& frame, const FrameView& view) {
    const FrameAir& air = frame.air;
    const glm::vec2 fog{air.fogStart, air.fogEnd};
    const glm::vec3 skyColour = glm::mix(air.horizon, air.zenith, 0.35f);
    for (int i = LitProgram; i <= UnlitTexturedProgram; ++i) {
        // Set when it is built, before its first draw (see viewPass); one still out on a warm-up thread is
        // not drawn this frame.
        if (warmJob_[i] >= 0 || !programBuilt_[i]) continue;
        GlProgram& p = programs_[i];
        glUseProgram(p.id());
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
        glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, &frame.light.shadowViewProj[0][0]);
        glUniform1f(p.uniform("uTime"), frame.time);
        glUniform1i(p.uniform("uTexture"), 0);
        glUniform1i(p.uniform("uShadowMap"), 1);
        glUniform3fv(p.uniform("uSunDirection"), 1, &frame.light.toSun[0]);
        glUniform3fv(p.uniform("uSunColour"), 1, &frame.light.colour[0]);
        glUniform3fv(p.uniform("uAmbient"), 1, &air.ambient[0]);
        glUniform3fv(p.uniform("uFogColour"), 1, &air.horizon[0]);
        glUniform2fv(p.uniform("uFog"), 1, &fog[0]);
        glUniform3fv(p.uniform("uCameraPosition"), 1, &view.eye[0]);
        glUniform3fv(p.uniform("uSkyColour"), 1, &skyColour[0]);
    }
}

void GlesRenderer::opaquePass(const FramePacket& frame) {
    opaqueState();
    drawMeshRun(frame, 0, frame.opaqueInView, false);
}

void GlesRenderer::skyPass(const FramePacket& frame, const FrameView& view) {
    // Behind the opaque surfaces: at the far plane, only where nothing was drawn.
    const glm::mat4 inverseViewProj = glm::inverse(view.viewProj);
    skyState();
    awaitProgram(SkyProgram);
    if (!programBuilt_[SkyProgram]) return; // logged where it was built
    GlProgram& sky = programs_[SkyProgram];
    glUseProgram(sky.id());
    glUniformMatrix4fv(sky.uniform("uInverseViewProj"), 1, GL_FALSE, &inverseViewProj[0][0]);
    glUniform3fv(sky.uniform("uCameraPosition"), 1, &view.eye[0]);
    glUniform3fv(sky.uniform("uZenith"), 1, &frame.air.zenith[0]);
    glUniform3fv(sky.uniform("uHorizon"), 1, &frame.air.horizon[0]);
    glUniform3fv(sky.uniform("uSunDirection"), 1, &frame.light.toSun[0]);
    glUniform3fv(sky.uniform("uSunColour"), 1, &frame.light.colour[0]);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
}

void GlesRenderer::transparentPass(const FramePacket& frame, const FrameView& view) {
    glEnable(GL_DEPTH_TEST); // left on by the opaque pass and the sky
    seeThroughState();
    bool particleProgram = false;
    for (std::size_t i = frame.opaqueCount; i < frame.items.size();) {
        if (frame.items[i].kind == DrawItem::Kind::Particles) {
            GlProgram* particles = program(ParticleProgram);
            if (particles && !particleProgram) {
                glUseProgram(particles->id());
                glUniformMatrix4fv(particles->uniform("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
                particleProgram = true;
            }
            if (particles) drawParticles(frame, frame.items[i]);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < frame.items.size() && frame.items[j].kind == DrawItem::Kind::Mesh)
            ++j;
        particleProgram = false;
        drawMeshRun(frame, i, j, false);
        i = j;
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void GlesRenderer::viewPass(const FramePacket& frame, const FrameView& view, glm::ivec2 sceneSize,
                            bool first) {
    const glm::ivec2 lo =
        glm::ivec2(glm::floor(glm::vec2(view.viewport.x, view.viewport.y) * glm::vec2(sceneSize)));
    const glm::ivec2 size =
        glm::max(glm::ivec2(glm::ceil(glm::vec2(view.viewport.z, view.viewport.w) * glm::vec2(sceneSize))),
                 glm::ivec2(1));
    glViewport(lo.x, lo.y, size.x, size.y);
    glEnable(GL_SCISSOR_TEST);
    glScissor(lo.x, lo.y, size.x, size.y);
    glDepthMask(GL_TRUE);
    // The sky covers whatever is not drawn, so the colour needs no clearing (the first view clears it once,
    // cheaply, for a driver that keeps the last frame's contents).
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(first ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    // The scene programs this frame draws with are built before their uniforms are set.
    for (const DrawItem& item : frame.items)
        if (item.kind == DrawItem::Kind::Mesh) program(sceneProgram(item, frame.light.shadows));
    setSceneUniforms(frame, view);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, frame.light.shadows ? shadowMap_ : 0);
    opaquePass(frame);
    skyPass(frame, view);
    transparentPass(frame, view);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_SCISSOR_TEST);
}

// ---- The frame ----

glm::ivec2 GlesRenderer::sceneSizeFor(glm::ivec2 viewport) const {
    float scale = 1.0f;
    const double pixels = static_cast<double>(viewport.x) * static_cast<double>(viewport.y);
    if (pixelBudget_ > 0 && pixels > static_cast<double>(pixelBudget_))
        scale = static_cast<float>(std::sqrt(static_cast<double>(pixelBudget_) / pixels));
    if (quality_ == RenderQuality::Low) scale *= lowResolutionScale;
    if (scale >= 1.0f) return viewport;
    return glm::max(glm::ivec2(glm::vec2(viewport) * scale), glm::ivec2(1));
}

void GlesRenderer::drawFrame(glm::ivec2 viewport, unsigned target) {
    if (giveBackMemory_) {
        GlWarmup::giveBackMemory();
        giveBackMemory_ = false;
    }
    stats_ = RenderStats{};
    if (viewport.x < 1 || viewport.y < 1) return;
    const Device& device = engine_.service<Device>();
    PacketOptions options;
    options.shadows = quality_ == RenderQuality::High && ensureShadowMap();
    options.screen = {static_cast<float>(device.screenWidth()), static_cast<float>(device.screenHeight())};
    const FramePacket& frame = world_->buildPacket(viewport, options);
    viewProj_ = frame.views.back().viewProj;
    syncMeshes();
    uploadFrame(frame);
    glDisable(GL_CULL_FACE);

    // 1. The sun's shadow map.
    if (frame.light.shadows) shadowPass(frame);

    // 2. The 3D views, at a reduced resolution in low quality or beyond the pixel budget.
    const glm::ivec2 sceneSize = sceneSizeFor(viewport);
    const bool reduced = sceneSize != viewport;
    const unsigned sceneTarget =
        reduced && ensureTarget(lowTarget_, sceneSize, true) ? lowTarget_.fbo : target;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    bool first = true;
    for (const FrameView& view : frame.views) {
        if (view.hidden) continue;
        viewPass(frame, view, sceneSize, first);
        first = false;
    }
    if (sceneTarget != target) upscalePass(target, viewport);

    // 3. The widgets, at full resolution.
    glViewport(0, 0, viewport.x, viewport.y);
    if (uiJob_ >= 0) {
        warmup_.waitFor(static_cast<std::size_t>(uiJob_));
        uiJob_ = -1;
    }
    ui_.draw(frame.ui, viewport, *this);
    stats_.uiDraws = ui_.drawCalls();
    stats_.drawCalls += stats_.uiDraws;
    stats_.items = static_cast<int>(frame.opaqueInView + (frame.items.size() - frame.opaqueCount));
    stats_.culled = frame.culled;
    // The first frame drew with what the warm-up threads made as each was done; what they made for later
    // frames is waited for now, and their heap given back at the next frame.
    if (warmup_.running()) {
        finishWarmup();
        giveBackMemory_ = true;
    }
}

void GlesRenderer::upscalePass(unsigned target, glm::ivec2 viewport) {
    // A textured rectangle rather than a scaled blit: the software driver scales a blit several times slower.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, viewport.x, viewport.y);
    upscaleState();
    GlProgram* upscale = program(UpscaleProgram);
    if (!upscale) return;
    glUseProgram(upscale->id());
    glUniform1i(upscale->uniform("uScene"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, lowTarget_.colour);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// ---- Offscreen targets and reading back ----

bool GlesRenderer::ensureTarget(Target& t, glm::ivec2 size, bool textured) {
    if (t.fbo && t.size == size && t.textured == textured) return true;
    freeTarget(t);
    t.textured = textured;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.depth);
    if (textured) {
        glGenTextures(1, &t.colour);
        glBindTexture(GL_TEXTURE_2D, t.colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Nearest: at half the resolution each pixel is doubled exactly, the cheapest full-screen pass.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glGenRenderbuffers(1, &t.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (textured)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.size = size;
    if (!ok) freeTarget(t);
    return ok;
}

void GlesRenderer::freeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.colour && t.textured) glDeleteTextures(1, &t.colour);
    if (t.colour && !t.textured) glDeleteRenderbuffers(1, &t.colour);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

bool GlesRenderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 || !ensureTarget(captureTarget_, {width, height})) return false;
    drawFrame({width, height}, captureTarget_.fbo);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, captureTarget_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}
