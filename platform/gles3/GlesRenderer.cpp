#include "platform/gles3/GlesRenderer.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/gles3/MeshData.h"
#include "platform/gles3/Shaders.h"
#include "platform/gles3/TextureCache.h"
#include "platform/gles3/UiPainter.h"
#include "platform/physics/HeightsFile.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sky.h"

namespace {
constexpr std::uint64_t kDepthBits = 21;
constexpr std::uint64_t kDepthMax = (1ull << kDepthBits) - 1;

glm::vec4 plane(const glm::vec4& p) {
    return p / glm::length(glm::vec3(p));
}

/** The six planes of a view-projection's frustum, facing in. */
void frustumPlanes(const glm::mat4& viewProj, glm::vec4 (&out)[6]) {
    const glm::mat4 m = glm::transpose(viewProj);
    for (int i = 0; i < 3; ++i) {
        out[i * 2] = plane(m[3] + m[i]);
        out[i * 2 + 1] = plane(m[3] - m[i]);
    }
}

bool sphereInside(const glm::vec4 (&planes)[6], const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// The sun of a scene without a Light: high, behind and to the left of an eye looking along +Z.
const glm::vec3 kDefaultSun = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.45f));
} // namespace

GlesRenderer::GlesRenderer(Engine& engine) : engine_(engine) {}

GlesRenderer::~GlesRenderer() {
    forgetSceneMeshes();
    for (GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    freeTarget(lowTarget_);
    freeTarget(captureTarget_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowMap_) glDeleteTextures(1, &shadowMap_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool GlesRenderer::init(std::string& error) {
    if (!scene_[Lit].build("scene", kSceneVertexShader, kSceneFragmentShader, "", error) ||
        !scene_[Sea].build("sea", kSceneVertexShader, kSceneFragmentShader, "#define SEA 1\n", error) ||
        !scene_[Unlit].build("unlit", kSceneVertexShader, kSceneFragmentShader, "#define UNLIT 1\n", error) ||
        !shadow_.build("shadow", kShadowVertexShader, kShadowFragmentShader, "", error) ||
        !sky_.build("sky", kSkyVertexShader, kSkyFragmentShader, "", error))
        return false;
    textures_ = std::make_unique<TextureCache>(engine_);
    ui_ = std::make_unique<UiPainter>(engine_, *textures_);
    if (!ui_->init(error)) return false;
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);
    upload(makeBox());
    upload(makeSphere());
    upload(makeCylinder());
    upload(makePlane(1));
    upload(makePlane(160));

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk) {
        engine_.log.warning("render: the driver has no depth texture target; shadows are off");
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    renderers_.reserve(2048);
    items_.reserve(2048);
    instances_.reserve(2048);
    sortedInstances_.reserve(2048);
    return true;
}

// ---- Meshes ----

int GlesRenderer::upload(const MeshData& data) {
    GpuMesh m;
    data.bounds(m.centre, m.radius);
    m.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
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
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint i = 4; i <= 8; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(m);
    return static_cast<int>(meshes_.size() - 1);
}

void GlesRenderer::bindInstances(const GpuMesh& mesh, std::uint32_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + offsetof(Instance, colour)));
}

int GlesRenderer::namedMesh(const std::string& name) {
    if (const auto it = named_.find(name); it != named_.end()) return it->second;
    std::string why;
    MeshData data;
    int id = BoxMesh;
    std::string file;
    for (const char* ext : {".glb", ".gltf"})
        if (engine_.content().exists("meshes/" + name + ext)) {
            file = "meshes/" + name + ext;
            break;
        }
    if (file.empty())
        engine_.log.warning(
            fmt::format("render: no mesh \"{}\" (meshes/{}.glb or .gltf); drawing a box", name, name));
    else if (!loadGltfMesh(engine_.content(), file, data, why))
        engine_.log.warning(fmt::format("render: {}; drawing a box", why));
    else
        id = upload(data);
    named_.emplace(name, id);
    return id;
}

int GlesRenderer::heightfieldMesh(const MeshRenderer& r) {
    if (const auto it = heightfields_.find(&r); it != heightfields_.end()) return it->second;
    std::vector<float> heights;
    int columns = 0, rows = 0;
    glm::vec3 size = r.size;
    const TerrainCollider* terrain = r.object().get<TerrainCollider>();
    std::string file = terrain && !terrain->heightsFile.empty() ? terrain->heightsFile
                       : !r.meshName.empty()                    ? "heightfields/" + r.meshName + ".png"
                                                                : std::string();
    if (terrain) size = terrain->size;
    std::string why;
    if (!file.empty()) {
        if (ContentReader::isContentPath(file))
            readHeightsFile(engine_.content(), file, terrain ? terrain->columns : 0, heights, columns, rows,
                            why);
    } else if (terrain && terrain->columns > 0) {
        heights = terrain->heights;
        columns = terrain->columns;
        rows = static_cast<int>(heights.size()) / columns;
    }
    int id = PlaneMesh;
    const MeshData data = makeHeightfield(heights, columns, rows, size);
    if (data.indices.empty())
        engine_.log.warning(fmt::format("render: {}: no heightfield samples{}{}; drawing a flat plane",
                                        r.object().path(), file.empty() ? "" : " in " + file,
                                        why.empty() ? "" : " (" + why + ")"));
    else
        id = upload(data);
    heightfields_.emplace(&r, id);
    return id;
}

void GlesRenderer::forgetSceneMeshes() {
    // Heightfields belong to their renderers; the scene that held them is gone.
    for (const auto& [key, id] : heightfields_) {
        if (id < FixedMeshCount) continue;
        GpuMesh& m = meshes_[static_cast<std::size_t>(id)];
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = GpuMesh{};
    }
    heightfields_.clear();
}

int GlesRenderer::meshFor(const MeshRenderer& r, bool sea) {
    switch (r.mesh) {
    case MeshKind::Box:
        return BoxMesh;
    case MeshKind::Sphere:
        return SphereMesh;
    case MeshKind::Cylinder:
        return CylinderMesh;
    case MeshKind::Plane:
        return sea ? SeaMesh : PlaneMesh;
    case MeshKind::Heightfield:
        return heightfieldMesh(r);
    case MeshKind::Named:
        return r.meshName.empty() ? BoxMesh : namedMesh(r.meshName);
    }
    return BoxMesh;
}

// ---- Collecting the frame's draw items ----

void GlesRenderer::addItem(const Renderer& r, int meshId, const glm::mat4& model, const glm::vec3& eye,
                           const glm::vec3& forward, float farClip) {
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(meshId)];
    if (mesh.indexCount == 0) return;
    const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh.centre, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float radius = mesh.radius * scale + 1.0f; // a metre of slack for the sea's waves
    const Material& m = r.sharedMaterial() ? *r.sharedMaterial() : defaultMaterial_;
    const std::uint8_t shader = m.shader == "sea" ? Sea : m.shader == "unlit" ? Unlit : Lit;
    const bool transparent = m.renderQueue >= 3000 || m.colour.a < 0.999f;
    const bool casts = r.castShadows && !transparent && shader != Sea;
    // Out of view, a caster still shadows what is in view when the sun's frustum holds it.
    const bool inView = sphereInside(frustum_, centre, radius);
    const bool shadowOnly = !inView && shadowsOn_ && casts && sphereInside(lightFrustum_, centre, radius);
    if (!inView) ++stats_.culled;
    if (!inView && !shadowOnly) return;
    const unsigned texture = textures_->material(m.texture);
    const float depth = std::clamp(glm::dot(centre - eye, forward) / std::max(farClip, 1.0f), 0.0f, 1.0f);
    const auto q = static_cast<std::uint64_t>(std::clamp(m.renderQueue, 0, 4095));
    const auto d = static_cast<std::uint64_t>(depth * static_cast<float>(kDepthMax));
    const std::uint64_t tex = texture & 0x7FFu, mid = static_cast<std::uint64_t>(meshId) & 0xFFFFu;
    std::uint64_t key;
    if (!transparent)
        key = (static_cast<std::uint64_t>(shadowOnly) << 62) | (q << 51) |
              (static_cast<std::uint64_t>(shader) << 49) | (tex << 38) | (mid << 22) |
              (static_cast<std::uint64_t>(!casts) << 21) | d;
    else
        key = (1ull << 63) | (q << 51) | ((kDepthMax - d) << 29) |
              (static_cast<std::uint64_t>(shader) << 27) | (tex << 16) | mid;
    items_.push_back(Item{key, static_cast<std::uint32_t>(instances_.size()),
                          static_cast<std::uint16_t>(meshId), shader, casts, texture});
    instances_.push_back(Instance{model, m.colour});
}

void GlesRenderer::collect(const glm::vec3& eye, const glm::vec3& forward, float farClip) {
    items_.clear();
    instances_.clear();
    renderers_.clear();
    engine_.findAll<MeshRenderer>(renderers_);
    for (MeshRenderer* r : renderers_) {
        if (!r->isVisible()) continue;
        const MaterialHandle& m = r->sharedMaterial();
        const bool sea = m && m->shader == "sea";
        const int mesh = meshFor(*r, sea);
        glm::mat4 model = r->transform().localToWorld();
        if (r->mesh == MeshKind::Heightfield) {
            // The grid starts where its collider's does: at the object's origin plus the collider's centre.
            if (const TerrainCollider* t = r->object().get<TerrainCollider>())
                model = glm::translate(model, t->center);
        } else if (r->mesh != MeshKind::Named) {
            model = glm::scale(model, r->size);
        }
        addItem(*r, mesh, model, eye, forward, farClip);
    }
    skinned_.clear();
    engine_.findAll<SkinnedMeshRenderer>(skinned_);
    for (SkinnedMeshRenderer* r : skinned_)
        if (r->isVisible())
            addItem(*r, r->meshName.empty() ? BoxMesh : namedMesh(r->meshName), r->transform().localToWorld(),
                    eye, forward, farClip);
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    sortedInstances_.clear();
    opaqueCount_ = viewOpaqueCount_ = 0;
    for (Item& item : items_) {
        sortedInstances_.push_back(instances_[item.instance]);
        item.instance = static_cast<std::uint32_t>(sortedInstances_.size() - 1);
        if (!(item.key >> 63)) ++opaqueCount_;
        if (!(item.key >> 62)) ++viewOpaqueCount_;
    }
    stats_.items = static_cast<int>(items_.size() - (opaqueCount_ - viewOpaqueCount_));
}

void GlesRenderer::drawRuns(bool shadowPass, bool transparent, GlProgram* programs) {
    // The shadow pass takes every opaque caster, the view only those in it (shadow-only ones sort after).
    const std::size_t from = transparent ? opaqueCount_ : 0;
    const std::size_t to = transparent ? items_.size() : shadowPass ? opaqueCount_ : viewOpaqueCount_;
    int current = -1;
    unsigned boundTexture = 0;
    for (std::size_t i = from; i < to;) {
        const Item& first = items_[i];
        std::size_t j = i + 1;
        while (j < to && items_[j].mesh == first.mesh && items_[j].shader == first.shader &&
               items_[j].texture == first.texture && items_[j].castShadows == first.castShadows)
            ++j;
        const auto count = static_cast<GLsizei>(j - i);
        if (!shadowPass || first.castShadows) {
            if (!shadowPass && current != first.shader) {
                current = first.shader;
                glUseProgram(programs[current].id());
            }
            if (!shadowPass && boundTexture != first.texture) {
                boundTexture = first.texture;
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, first.texture);
            }
            const GpuMesh& mesh = meshes_[first.mesh];
            bindInstances(mesh, first.instance);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
            ++stats_.drawCalls;
            if (shadowPass)
                ++stats_.shadowDraws;
            else
                ++stats_.sceneDraws;
        }
        i = j;
    }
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
    stats_ = RenderStats{};
    if (viewport.x < 1 || viewport.y < 1) return;
    if (&engine_.activeScene() != lastScene_) {
        forgetSceneMeshes();
        lastScene_ = &engine_.activeScene();
    }
    const Device& device = engine_.service<Device>();
    const glm::vec2 screen{static_cast<float>(device.screenWidth()),
                           static_cast<float>(device.screenHeight())};
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);

    // The camera: the first enabled one, else a default eye.
    cameras_.clear();
    engine_.findAll<Camera>(cameras_);
    const Camera* camera = nullptr;
    for (const Camera* c : cameras_)
        if (c->isActiveAndEnabled()) {
            camera = c;
            break;
        }
    glm::mat4 view, proj;
    glm::vec3 eye, forward;
    float farClip = 1000.0f;
    if (camera) {
        view = camera->viewMatrix();
        proj = camera->projectionMatrix(aspect);
        eye = camera->transform().position();
        forward = camera->transform().forward();
        farClip = camera->farClip;
    } else {
        eye = {0.0f, 6.0f, 0.0f};
        forward = glm::normalize(glm::vec3(0.0f, -0.06f, 1.0f));
        view = glm::lookAt(eye, eye + forward, glm::vec3(0, 1, 0));
        proj = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 2000.0f);
        farClip = 2000.0f;
    }
    viewProj_ = proj * view;
    frustumPlanes(viewProj_, frustum_);

    // Light and air.
    lights_.clear();
    engine_.findAll<Light>(lights_);
    const Light* light = nullptr;
    for (const Light* l : lights_)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    skies_.clear();
    engine_.findAll<Sky>(skies_);
    const Sky* sky = &defaultSky_;
    for (const Sky* s : skies_)
        if (s->isActiveAndEnabled()) {
            sky = s;
            break;
        }
    const glm::vec3 toSun = light ? -light->transform().forward() : kDefaultSun;
    const glm::vec3 sunColour = light ? light->colour * light->intensity : glm::vec3(0.82f, 0.78f, 0.7f);
    const bool shadows = shadowFbo_ && quality_ == RenderQuality::High && (!light || light->shadows);

    // The sun's shadow map covers the ground around where the camera looks.
    glm::mat4 lightViewProj(1.0f);
    shadowsOn_ = shadows;
    if (shadows) {
        const float reach = 45.0f;
        const glm::vec3 centre = eye + forward * reach * 0.8f;
        const glm::vec3 up = std::fabs(toSun.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 lightView = glm::lookAt(centre + toSun * 150.0f, centre, up);
        // 250 m of depth, which the shader's bias is measured against.
        lightViewProj = glm::ortho(-reach, reach, -reach, reach, 25.0f, 275.0f) * lightView;
        frustumPlanes(lightViewProj, lightFrustum_);
    }
    collect(eye, forward, farClip);
    const std::size_t bytes = sortedInstances_.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (bytes > instanceBytes_) {
        instanceBytes_ = std::max(bytes, instanceBytes_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sortedInstances_.data());

    // 1. The sun's shadow map.
    glDisable(GL_CULL_FACE);
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowMapSize, shadowMapSize);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(shadow_.id());
        glUniformMatrix4fv(shadow_.uniform("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
        drawRuns(true, false, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // 2. The 3D view, at a reduced resolution in low quality or beyond the pixel budget.
    const glm::ivec2 sceneSize = sceneSizeFor(viewport);
    const bool reduced = sceneSize != viewport;
    const unsigned sceneTarget = reduced && ensureTarget(lowTarget_, sceneSize) ? lowTarget_.fbo : target;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    glViewport(0, 0, sceneSize.x, sceneSize.y);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float time = static_cast<float>(std::fmod(engine_.clock.unscaledTime(), 10000.0));
    const glm::vec2 fog{sky->fogStart, std::min(sky->fogEnd, farClip)};
    const glm::vec3 skyColour = glm::mix(sky->horizon, sky->zenith, 0.35f);
    for (GlProgram& p : scene_) {
        glUseProgram(p.id());
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, &viewProj_[0][0]);
        glUniformMatrix4fv(p.uniform("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
        glUniform1f(p.uniform("uTime"), time);
        glUniform1i(p.uniform("uTexture"), 0);
        glUniform1i(p.uniform("uShadowMap"), 1);
        glUniform1i(p.uniform("uShadows"), shadows ? 1 : 0);
        glUniform3fv(p.uniform("uSunDirection"), 1, &toSun[0]);
        glUniform3fv(p.uniform("uSunColour"), 1, &sunColour[0]);
        glUniform3fv(p.uniform("uAmbient"), 1, &sky->ambient[0]);
        glUniform3fv(p.uniform("uFogColour"), 1, &sky->horizon[0]);
        glUniform2fv(p.uniform("uFog"), 1, &fog[0]);
        glUniform3fv(p.uniform("uCameraPosition"), 1, &eye[0]);
        glUniform3fv(p.uniform("uSkyColour"), 1, &skyColour[0]);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowMap_ : 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    drawRuns(false, false, scene_);
    const glm::mat4 inverseViewProj = glm::inverse(viewProj_);
    // The sky goes behind the opaque surfaces: at the far plane, only where nothing was drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_.id());
    glUniformMatrix4fv(sky_.uniform("uInverseViewProj"), 1, GL_FALSE, &inverseViewProj[0][0]);
    glUniform3fv(sky_.uniform("uCameraPosition"), 1, &eye[0]);
    glUniform3fv(sky_.uniform("uZenith"), 1, &sky->zenith[0]);
    glUniform3fv(sky_.uniform("uHorizon"), 1, &sky->horizon[0]);
    glUniform3fv(sky_.uniform("uSunDirection"), 1, &toSun[0]);
    glUniform3fv(sky_.uniform("uSunColour"), 1, &sunColour[0]);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawRuns(false, true, scene_);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    if (sceneTarget != target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneTarget);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, sceneSize.x, sceneSize.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    }

    // 3. The widgets, at full resolution.
    glViewport(0, 0, viewport.x, viewport.y);
    ui_->build(screen, &viewProj_);
    ui_->draw(viewport);
    stats_.uiDraws = ui_->drawCalls();
    stats_.drawCalls += stats_.uiDraws;
}

// ---- Offscreen targets and reading back ----

bool GlesRenderer::ensureTarget(Target& t, glm::ivec2 size) {
    if (t.fbo && t.size == size) return true;
    freeTarget(t);
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.colour);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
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
    if (t.colour) glDeleteRenderbuffers(1, &t.colour);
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
