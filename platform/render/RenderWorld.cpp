/*
 * Turns the registered renderers, effects, cameras, lights and skies into one packet per
 * buildPacket call. Views come first, then the light, because culling and depth need both;
 * renderers and particles are then staged with sort keys, sorted into the packet, and the overlay
 * is painted last. Each renderer's Entry remembers its resolved mesh, material and placement, so
 * an unchanged renderer costs only comparisons and culling. Mesh, texture and parent-placement
 * tables are shared by the entries, and a change to the mesh table makes every entry be placed
 * again.
 */
#include "platform/render/RenderWorld.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/ContentReader.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/QuadRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SortKey.h"

namespace {
// Scales a plane to a unit normal, so that sphereInside can compare its result with a radius in
// world units: (0, 0, 2, -4) becomes (0, 0, 1, -2).
glm::vec4 plane(const glm::vec4& p) {
    return p / glm::length(glm::vec3(p));
}

/** The six planes of a view-projection's frustum, facing in. */
void frustumPlanes(const glm::mat4& viewProj, glm::vec4* out) {
    // glm stores columns, so the transpose makes m[i] the i-th row. A point is inside when -w <= x
    // <= w, which gives row 3 plus row 0 for one side and row 3 minus row 0 for the other.
    const glm::mat4 m = glm::transpose(viewProj);
    for (int i = 0; i < 3; ++i) {
        out[i * 2] = plane(m[3] + m[i]);
        out[i * 2 + 1] = plane(m[3] - m[i]);
    }
}

// Rejects a sphere only when it lies wholly behind one plane: at distance -3 a radius of 2 is out
// and a radius of 4 stays. Near a frustum's corner a sphere outside may still pass, which costs a
// draw but never loses one.
bool sphereInside(const glm::vec4* planes, const glm::vec3& centre, float radius) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(glm::vec3(planes[i]), centre) + planes[i].w < -radius) return false;
    return true;
}

// The sun of a scene without a Light: high, behind and to the left of an eye looking along +Z.
const glm::vec3 kDefaultSun = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.45f));
// The same colour as a Light has by default.
const glm::vec3 kDefaultSunColour{0.82f, 0.78f, 0.7f};

// An unknown shader name falls back to Lit.
ShaderKind shaderOf(const std::string& name) {
    return name == "sea" ? ShaderKind::Sea : name == "unlit" ? ShaderKind::Unlit : ShaderKind::Lit;
}

// Clamping keeps the value within a byte and the added half rounds to nearest: 0.5 becomes 127.5 +
// 0.5 = 128.
void packColour(const glm::vec4& c, std::uint8_t (&out)[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
}

/** Whether two short texts (a shader, a texture or a mesh name) are the same, without a call per letter. */
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (p[i] != q[i]) return false;
    return true;
}

// Adds a pointer once and keeps the order of registration, on which the choice of the first active
// light, sky and camera rests.
template <class T> void addValue(std::vector<T*>& list, T* value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Keeps the order of the rest; a value that is not listed changes nothing.
template <class T> void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
} // namespace

RenderWorld::RenderWorld(Engine& engine) : EngineService(engine) {
    // The primitives, with the bounds of their unit shapes (the sea's a metre wider for its waves).
    const float half = std::sqrt(0.5f);
    // In the order of the fixed mesh ids, as each push makes the next id. A unit box reaches
    // sqrt(3 * 0.25) = 0.866 from its centre.
    const float radii[FixedMeshCount] = {std::sqrt(0.75f), 0.5f, std::sqrt(0.5f), half, half, half};
    for (float r : radii) {
        MeshSource m;
        m.radius = r;
        meshes_.push_back(m);
    }
    textures_.emplace_back(); // id 0: none
    renderers_.reserve(1024);
    packet_.items.reserve(1024);
    packet_.instances.reserve(1024);
    staged_.reserve(1024);
    order_.reserve(1024);
    packet_.views.reserve(4);
    // Room for an effect's first burst and a screen of widgets, so that their first frame need not grow.
    packet_.particleVertices.reserve(1024);
    packet_.particleBatches.reserve(16);
    packet_.ui.vertices.reserve(2048);
    packet_.ui.indices.reserve(3072);
    packet_.ui.commands.reserve(64);
    frustums_.reserve(24);
    // The table's size must stay a power of two, because worldOf masks hashes with size - 1.
    placed_.assign(1024, Placed{});
    placedWorld_.assign(1024, glm::mat4(1.0f));
}

RenderWorld::~RenderWorld() = default;

// ---- Registration ----

void RenderWorld::add(Renderer& r) {
    // The slot number doubles as the mark of being registered, so a second add does nothing.
    if (r.renderSlot_ >= 0) return;
    // Entries past `liveRenderers_` are left over from removals and are used again before the list
    // grows.
    if (liveRenderers_ == renderers_.size()) renderers_.emplace_back();
    Entry& e = renderers_[liveRenderers_];
    // A fresh entry in the room of the texts of the one that was here before.
    Entry fresh;
    for (std::string* text : {&e.meshName, &e.shaderSeen, &e.textureSeen})
        text->clear();
    fresh.meshName.swap(e.meshName);
    fresh.shaderSeen.swap(e.shaderSeen);
    fresh.textureSeen.swap(e.textureSeen);
    e = std::move(fresh);
    e.renderer = &r;
    // The kind is settled once here, so the frame can use static casts. A renderer that is neither
    // of these two is treated as a MeshRenderer.
    if (dynamic_cast<SkinnedMeshRenderer*>(&r))
        e.kind = Entry::Kind::Skinned;
    else if (dynamic_cast<QuadRenderer*>(&r))
        e.kind = Entry::Kind::Quad;
    r.renderSlot_ = static_cast<int>(liveRenderers_++);
    // Marked as moved by hand, so that the first refresh places it; place clears the mark.
    r.placement_.moved = true;
    r.object().transform.watch(r.placement_);
}

void RenderWorld::remove(Renderer& r) {
    if (r.renderSlot_ < 0) return;
    r.object().transform.unwatch(r.placement_);
    const auto slot = static_cast<std::size_t>(r.renderSlot_);
    // An owned mesh belongs to this renderer alone and goes with it; shared ones stay in the
    // table.
    if (renderers_[slot].ownsMesh) freeMesh(renderers_[slot].mesh);
    renderers_[slot].ownsMesh = false;
    // The last live entry fills the gap, which keeps the live ones dense: removing slot 1 of 5
    // moves entry 4 to slot 1. Its renderer must learn the new slot, or its own removal would hit
    // the wrong entry.
    const std::size_t last = liveRenderers_ - 1;
    if (slot != last) {
        std::swap(renderers_[slot], renderers_[last]);
        renderers_[slot].renderer->renderSlot_ = static_cast<int>(slot);
    }
    renderers_[last].renderer = nullptr;
    --liveRenderers_;
    r.renderSlot_ = -1;
}

void RenderWorld::add(ParticleEffect& effect) {
    addValue(effects_, &effect);
}
void RenderWorld::remove(ParticleEffect& effect) {
    eraseValue(effects_, &effect);
}
void RenderWorld::add(Camera& camera) {
    addValue(cameras_, &camera);
}
void RenderWorld::remove(Camera& camera) {
    eraseValue(cameras_, &camera);
}
void RenderWorld::add(Light& light) {
    addValue(lights_, &light);
}
void RenderWorld::remove(Light& light) {
    eraseValue(lights_, &light);
}
void RenderWorld::add(Sky& sky) {
    addValue(skies_, &sky);
}
void RenderWorld::remove(Sky& sky) {
    eraseValue(skies_, &sky);
}

// ---- Tables ----

MeshId RenderWorld::newMesh(MeshSource source) {
    // Takes a freed id before making a new one, so terrain that comes and goes does not lengthen
    // the table.
    if (!freeMeshes_.empty()) {
        const MeshId id = freeMeshes_.back();
        freeMeshes_.pop_back();
        // The version carries on from the freed source, so the same id shows a new version for its
        // new mesh: 4 becomes 5 when freed and 6 when used again.
        source.version = meshes_[id].version + 1;
        meshes_[id] = std::move(source);
        ++meshesVersion_;
        return id;
    }
    meshes_.push_back(std::move(source));
    ++meshesVersion_;
    return static_cast<MeshId>(meshes_.size() - 1);
}

void RenderWorld::freeMesh(MeshId id) {
    // The fixed primitives are shared by all renderers and are never freed. Any other id must be
    // freed once only, or the free list would hand it to two meshes.
    if (id < FixedMeshCount || id >= meshes_.size()) return;
    MeshSource& m = meshes_[id];
    m.kind = MeshSource::Kind::Free;
    m.grid.reset();
    ++m.version;
    ++meshesVersion_;
    freeMeshes_.push_back(id);
}

void RenderWorld::setMeshBounds(MeshId mesh, glm::vec3 centre, float radius) {
    if (mesh >= meshes_.size()) return;
    // Unchanged bounds return early, because a new `meshesVersion_` makes every renderer be placed
    // again.
    if (meshes_[mesh].centre == centre && meshes_[mesh].radius == radius) return;
    meshes_[mesh].centre = centre;
    meshes_[mesh].radius = radius;
    ++meshesVersion_;
}

MeshId RenderWorld::namedMesh(const std::string& name) {
    // One mesh per name, shared by its renderers; none of them owns it, so it stays when they are
    // removed.
    if (const auto it = named_.find(name); it != named_.end()) return it->second;
    MeshSource m;
    m.kind = MeshSource::Kind::Named;
    m.name = name;
    const MeshId id = newMesh(std::move(m));
    named_.emplace(name, id);
    return id;
}

MeshId RenderWorld::heightfieldMesh(const Renderer& r) {
    const auto& mr = static_cast<const MeshRenderer&>(r);
    HeightfieldSpec spec;
    bool haveSource = false;
    // The first behaviour on the object that supplies a heightfield wins, and `meshName` is then
    // not used.
    for (const auto& b : r.object().behaviours())
        if (const auto* source = dynamic_cast<const HeightfieldSource*>(b.get())) {
            spec = source->heightfieldSpec();
            haveSource = true;
            break;
        }
    if (!haveSource) {
        spec.size = mr.size;
        // The detail levels of a terrain tile name one file and take turns: it is read once.
        if (const auto it = heightFiles_.find(mr.meshName); it != heightFiles_.end())
            return heightfieldMesh(it->second, spec);
        // The .png is preferred; the .r16 is taken only when it exists and the .png does not. With
        // neither, the .png name stays and appears in the warning.
        if (!mr.meshName.empty()) {
            spec.file = "heightfields/" + mr.meshName + ".png";
            if (!engine().content().exists(spec.file) &&
                engine().content().exists("heightfields/" + mr.meshName + ".r16"))
                spec.file = "heightfields/" + mr.meshName + ".r16";
        }
    }
    auto grid = std::make_shared<HeightGrid>();
    std::string why;
    if (!spec.file.empty()) {
        int columns = spec.columns;
        if (isRawHeightFile(spec.file) && columns < 1) {
            // Without a row length a raw file is read as a square grid.
            std::string bytes, error;
            // Samples take two bytes: 131072 bytes are 65536 samples, so 256 columns. If the file
            // cannot be read, `columns` stays below 1.
            if (engine().content().readText(spec.file, bytes, error))
                columns = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bytes.size() / 2))));
        }
        readHeightGrid(engine().content(), spec.file, columns, *grid, why);
    } else if (spec.columns > 0) {
        grid->columns = spec.columns;
        // The division drops an unfinished last row: 10 heights in 4 columns make 2 rows, and 8
        // samples are copied.
        grid->rows = static_cast<int>(spec.heights.size()) / spec.columns;
        grid->samples.assign(spec.heights.begin(),
                             spec.heights.begin() + static_cast<std::ptrdiff_t>(grid->columns) * grid->rows);
    }
    if (!grid->hasSurface()) {
        engine().log.warning(fmt::format("render: {}: no heightfield samples{}; drawing a flat plane",
                                         r.object().path(), spec.file.empty() ? "" : " in " + spec.file));
        // The shared plane stands in, so the caller must not take ownership of what it gets
        // without checking the id.
        return PlaneMesh;
    }
    // Only grids found by `meshName` are kept for reuse; those from a source belong to its object.
    // The grid is shared, but each renderer gets a mesh of its own, since sizes may differ.
    if (!haveSource) heightFiles_.emplace(mr.meshName, grid);
    return heightfieldMesh(std::move(grid), spec);
}

MeshId RenderWorld::heightfieldMesh(std::shared_ptr<const HeightGrid> grid, const HeightfieldSpec& spec) {
    MeshSource m;
    m.kind = MeshSource::Kind::Heightfield;
    m.grid = std::move(grid);
    m.size = spec.size;
    m.origin = spec.origin;
    // The bounds leave out the origin, because place moves the model matrix by it. A size of (100,
    // 20, 100) has a diagonal of 142.8, so a radius of 71.4.
    m.centre = spec.size * 0.5f;
    m.radius = glm::length(spec.size) * 0.5f;
    return newMesh(std::move(m));
}

TextureId RenderWorld::materialTexture(std::string_view name) {
    // An empty name is id 0, no texture. A name keeps its id once given, so entries can hold the
    // id between frames.
    if (name.empty()) return 0;
    if (const auto it = materialTextures_.find(name); it != materialTextures_.end()) return it->second;
    TextureSource t;
    t.kind = TextureSource::Kind::Material;
    t.name = std::string(name);
    textures_.push_back(std::move(t));
    const auto id = static_cast<TextureId>(textures_.size() - 1);
    materialTextures_.emplace(std::string(name), id);
    return id;
}

// Sprites have a map apart from materials, so one name used as both gets two ids.
TextureId RenderWorld::spriteTexture(std::string_view name) {
    if (name.empty()) return 0;
    if (const auto it = spriteTextures_.find(name); it != spriteTextures_.end()) return it->second;
    TextureSource t;
    t.kind = TextureSource::Kind::Sprite;
    t.name = std::string(name);
    textures_.push_back(std::move(t));
    const auto id = static_cast<TextureId>(textures_.size() - 1);
    spriteTextures_.emplace(std::string(name), id);
    return id;
}

TextureId RenderWorld::bitmapTexture(const void* owner, const unsigned char* pixels, int width, int height,
                                     int channels, unsigned generation) {
    // One texture per owner: a repeated call updates the entry in place and the id stays the same.
    // The search starts at 1 to skip the empty entry. Only the pointer to the pixels is stored, so
    // they must outlive the use of the packet.
    for (std::size_t i = 1; i < textures_.size(); ++i) {
        TextureSource& t = textures_[i];
        if (t.kind != TextureSource::Kind::Bitmap || t.owner != owner) continue;
        t.pixels = pixels;
        t.width = width;
        t.height = height;
        t.channels = channels;
        t.generation = generation;
        return static_cast<TextureId>(i);
    }
    TextureSource t;
    t.kind = TextureSource::Kind::Bitmap;
    t.owner = owner;
    t.pixels = pixels;
    t.width = width;
    t.height = height;
    t.channels = channels;
    t.generation = generation;
    textures_.push_back(std::move(t));
    return static_cast<TextureId>(textures_.size() - 1);
}

// ---- Resolving a renderer ----

bool RenderWorld::resolveMesh(Entry& e) {
    // True means that the mesh was resolved anew and the entry must be placed again; a steady
    // frame ends in one of the early returns.
    const Renderer& r = *e.renderer;
    if (e.kind == Entry::Kind::Quad) {
        if (e.resolved) return false;
        e.mesh = QuadMesh;
        e.resolved = true;
        return true;
    }
    if (e.kind == Entry::Kind::Skinned) {
        const auto& s = static_cast<const SkinnedMeshRenderer&>(r);
        if (e.resolved && sameText(e.meshName, s.meshName)) return false;
        e.meshName = s.meshName;
        e.mesh = s.meshName.empty() ? BoxMesh : namedMesh(s.meshName);
        e.resolved = true;
        return true;
    }
    const auto& m = static_cast<const MeshRenderer&>(r);
    const int kind = static_cast<int>(m.mesh);
    // The name is compared for a Named mesh alone; a heightfield keeps the mesh it built until the
    // kind changes.
    if (e.resolved && e.meshKind == kind && (m.mesh != MeshKind::Named || sameText(e.meshName, m.meshName)))
        return false;
    // The old mesh is freed before the new one is made, so a new heightfield can take over its id.
    if (e.ownsMesh) freeMesh(e.mesh);
    e.ownsMesh = false;
    e.meshKind = kind;
    e.meshName = m.meshName;
    e.resolved = true;
    switch (m.mesh) {
    case MeshKind::Box:
        e.mesh = BoxMesh;
        break;
    case MeshKind::Sphere:
        e.mesh = SphereMesh;
        break;
    case MeshKind::Cylinder:
        e.mesh = CylinderMesh;
        break;
    case MeshKind::Plane:
        e.mesh = PlaneMesh;
        break;
    case MeshKind::Heightfield:
        e.mesh = heightfieldMesh(r);
        // The flat plane used when there are no samples is a fixed mesh and must not be owned.
        e.ownsMesh = e.mesh >= FixedMeshCount;
        break;
    case MeshKind::Named:
        e.mesh = m.meshName.empty() ? BoxMesh : namedMesh(m.meshName);
        break;
    }
    return true;
}

bool RenderWorld::resolveMaterial(Entry& e, const Material& m) {
    // Material fields may change in place; the texts are compared, not looked up, in a steady frame.
    if (e.material == &m && sameText(e.shaderSeen, m.shader) && sameText(e.textureSeen, m.texture))
        return false;
    // Colour and renderQueue are compared in refresh instead, as they need no lookup.
    e.material = &m;
    e.shaderSeen = m.shader;
    e.textureSeen = m.texture;
    e.shader = shaderOf(m.shader);
    e.texture = materialTexture(m.texture);
    return true;
}

// ---- The frame ----

void RenderWorld::buildViews(glm::ivec2 viewport) {
    packet_.views.clear();
    viewOrder_.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) viewOrder_.push_back(c);
    // By depth, lower first; equal depths in the reverse of the order they were enabled (the first on top).
    // An insertion sort: stable, and without the buffer std::stable_sort would allocate (a few cameras).
    std::reverse(viewOrder_.begin(), viewOrder_.end());
    // The strict comparison leaves equal depths in place. Cameras enabled as A (0), B (-1), C (0)
    // are reversed to C, B, A and end as B, C, A, with A on top.
    for (std::size_t i = 1; i < viewOrder_.size(); ++i)
        for (std::size_t j = i; j > 0 && viewOrder_[j - 1]->depth > viewOrder_[j]->depth; --j)
            std::swap(viewOrder_[j - 1], viewOrder_[j]);
    const float screenAspect = static_cast<float>(viewport.x) / static_cast<float>(std::max(viewport.y, 1));
    for (const Camera* c : viewOrder_) {
        FrameView v;
        v.viewport = glm::clamp(c->viewport, glm::vec4(0.0f), glm::vec4(1.0f));
        // A viewport with no width or height shows nothing, and its height would be a zero divisor
        // below.
        if (v.viewport.z <= 0.0f || v.viewport.w <= 0.0f) continue;
        // The viewport is in fractions of the screen: the left half of 1920 by 1080 has an aspect
        // of 1.778 * 0.5 / 1 = 0.889.
        const float aspect = screenAspect * v.viewport.z / v.viewport.w;
        v.view = c->viewMatrix();
        v.projection = c->projectionMatrix(aspect);
        v.eye = c->transform().position();
        v.forward = c->transform().forward();
        v.farClip = c->farClip;
        v.viewProj = v.projection * v.view;
        packet_.views.push_back(v);
    }
    // There must be at least one view, because the light, the depths and the overlay all read the
    // last one.
    if (packet_.views.empty()) {
        FrameView v;
        v.eye = {0.0f, 6.0f, 0.0f};
        v.forward = glm::normalize(glm::vec3(0.0f, -0.06f, 1.0f));
        v.view = glm::lookAt(v.eye, v.eye + v.forward, glm::vec3(0, 1, 0));
        v.projection = glm::perspective(glm::radians(60.0f), screenAspect, 0.3f, 2000.0f);
        v.farClip = 2000.0f;
        v.viewProj = v.projection * v.view;
        packet_.views.push_back(v);
    }
    // A view that a later one covers entirely is not seen.
    frustums_.clear();
    for (std::size_t i = 0; i < packet_.views.size(); ++i) {
        FrameView& v = packet_.views[i];
        // Each later view is tested alone, so two halves together do not hide a full view. The
        // last view has none after it and is never hidden.
        for (std::size_t j = i + 1; j < packet_.views.size() && !v.hidden; ++j) {
            const glm::vec4& a = v.viewport;
            const glm::vec4& b = packet_.views[j].viewport;
            v.hidden = b.x <= a.x && b.y <= a.y && b.x + b.z >= a.x + a.z && b.y + b.w >= a.y + a.w;
        }
        if (v.hidden) continue;
        // Six planes per visible view, laid end to end, which is why the culling loops step by
        // six. A hidden view stays in the packet but keeps nothing in view.
        frustums_.resize(frustums_.size() + 6);
        frustumPlanes(v.viewProj, &frustums_[frustums_.size() - 6]);
    }
}

void RenderWorld::buildLight(const PacketOptions& options) {
    const Light* light = nullptr;
    for (const Light* l : lights_)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    const Sky* sky = &defaultSky_;
    for (const Sky* s : skies_)
        if (s->isActiveAndEnabled()) {
            sky = s;
            break;
        }
    FrameLight& out = packet_.light;
    // A light shines along its forward axis, so the sun lies the opposite way.
    out.toSun = light ? -light->transform().forward() : kDefaultSun;
    out.colour = light ? light->colour * light->intensity : kDefaultSunColour;
    out.shadows = options.shadows && (!light || light->shadows);
    // The last view is the one drawn on top; air, shadows and sort depths follow it.
    const FrameView& top = packet_.views.back();
    packet_.air.zenith = sky->zenith;
    packet_.air.horizon = sky->horizon;
    packet_.air.ambient = sky->ambient;
    packet_.air.fogStart = sky->fogStart;
    // The fog ends no later than the far plane: with a fogEnd of 3000 and a farClip of 2000 it
    // ends at 2000, so surfaces do not vanish before the fog is full.
    packet_.air.fogEnd = std::min(sky->fogEnd, top.farClip);
    out.shadowViewProj = glm::mat4(1.0f);
    if (out.shadows) {
        // The sun's shadow map covers the ground around where the camera looks.
        const float reach = 45.0f;
        // The centre lies 45 * 0.8 = 36 units ahead of the eye, and the map covers 90 by 90 units
        // around it.
        const glm::vec3 centre = top.eye + top.forward * reach * 0.8f;
        // With the sun nearly overhead the usual up axis would run almost along the view
        // direction, and lookAt could not build its axes.
        const glm::vec3 up = std::fabs(out.toSun.y) > 0.95f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        const glm::mat4 lightView = glm::lookAt(centre + out.toSun * 150.0f, centre, up);
        // 250 m of depth, which the shader's bias is measured against.
        out.shadowViewProj = glm::ortho(-reach, reach, -reach, reach, 25.0f, 275.0f) * lightView;
        // Set only when shadows are on, so readers must test `shadows` before using these planes.
        frustumPlanes(out.shadowViewProj, lightFrustum_);
    }
}

// The world matrix of a transform, worked out once per build and shared by its descendants. It
// returns a copy, because a later call may resize the table and move the stored matrices.
glm::mat4 RenderWorld::worldOf(const Transform& t) {
    // Open addressing over a power-of-two table; a slot of an older stamp is empty.
    const auto hash = [this](const Transform* p) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(p) >> 4) * 0x9E3779B97F4A7C15ull) &
               (placed_.size() - 1);
    };
    // Probing ends at the first slot without the current stamp; the table is never more than half
    // full, so there is one.
    for (std::size_t i = hash(&t);; i = (i + 1) & (placed_.size() - 1)) {
        const Placed& slot = placed_[i];
        if (slot.stamp != stamp_) break;
        if (slot.transform == &t) return placedWorld_[i];
    }
    const Transform* parent = t.parent();
    // The recursion stores the ancestors first and may grow the table, so no slot found before it
    // can be used after it.
    const glm::mat4 world = parent ? worldOf(*parent) * t.localMatrix() : t.localMatrix();
    // A table of 1024 holds 512 entries; the 513th makes it 2048.
    if ((placedCount_ + 1) * 2 > placed_.size()) {
        // Grow, at most half full; this build's entries are dropped and worked out again on need.
        placed_.assign(placed_.size() * 2, Placed{});
        placedWorld_.resize(placed_.size());
        placedCount_ = 0;
    }
    // Hashed again, because growth changes the mask and the ancestors may have filled slots.
    std::size_t i = hash(&t);
    while (placed_[i].stamp == stamp_)
        i = (i + 1) & (placed_.size() - 1);
    placed_[i] = Placed{&t, stamp_};
    placedWorld_[i] = world;
    ++placedCount_;
    return world;
}

bool RenderWorld::refresh(Entry& e) {
    const Renderer& r = *e.renderer;
    bool changed = resolveMesh(e);
    const Material& m = r.sharedMaterial() ? *r.sharedMaterial() : defaultMaterial_;
    // The call stands before the `||`: the other way round, a changed mesh would skip it and leave
    // the old shader and texture in the entry.
    changed = resolveMaterial(e, m) || changed;
    // Skinned meshes keep a size of 1, as they have no size to follow.
    glm::vec3 size{1.0f};
    if (e.kind == Entry::Kind::Quad)
        size = glm::vec3(static_cast<const QuadRenderer&>(r).size, 1.0f);
    else if (e.kind == Entry::Kind::Mesh)
        size = static_cast<const MeshRenderer&>(r).size;
    // Each input of place is compared with what it last saw. The mesh table's version is among
    // them because bounds can change and freed ids can come to mean another mesh.
    if (changed || r.placement_.moved || !e.placed || e.meshesSeen != meshesVersion_ ||
        e.castsSeen != r.castShadows || e.queueSeen != m.renderQueue || e.colourSeen != m.colour ||
        e.sizeSeen != size) {
        // Stored before the call, because place scales the model by it.
        e.sizeSeen = size;
        place(e, m);
    }
    return e.drawable;
}

void RenderWorld::place(Entry& e, const Material& m) {
    Renderer& r = *e.renderer;
    // Siblings are registered one after another: their parent's placement is worked out once for them all.
    const Transform& t = r.transform();
    const Transform* parent = t.parent();
    // Holds within one build only; buildPacket clears `lastParent_`, since the parent may move
    // between frames.
    if (parent != lastParent_) {
        lastParent_ = parent;
        lastParentWorld_ = parent ? worldOf(*parent) : glm::mat4(1.0f);
    }
    glm::mat4 model = parent ? lastParentWorld_ * t.localMatrix() : t.localMatrix();
    MeshId mesh = e.mesh;
    if (e.kind == Entry::Kind::Quad) {
        model = glm::scale(model, e.sizeSeen);
    } else if (e.kind == Entry::Kind::Mesh) {
        const auto& mr = static_cast<const MeshRenderer&>(r);
        // Only the local id changes, so `e.mesh` still says plane and another shader brings the
        // plane back.
        if (mr.mesh == MeshKind::Plane && e.shader == ShaderKind::Sea) mesh = SeaMesh;
        // A heightfield carries its size in its grid and is only shifted, never scaled. One that
        // fell back to the flat plane is scaled by `size` like the primitives, and a named mesh
        // keeps its own measures.
        if (mr.mesh == MeshKind::Heightfield && e.mesh >= FixedMeshCount)
            model = glm::translate(model, meshes_[e.mesh].origin); // the grid starts where its source says
        else if (mr.mesh != MeshKind::Named)
            model = glm::scale(model, e.sizeSeen);
    }
    r.placement_.moved = false;
    e.placed = true;
    // What was seen is recorded before the check below, so an entry that cannot be drawn is not
    // placed again until something changes.
    e.meshesSeen = meshesVersion_;
    e.castsSeen = r.castShadows;
    e.queueSeen = m.renderQueue;
    e.colourSeen = m.colour;
    const MeshSource& source = meshes_[mesh];
    e.drawable = source.kind != MeshSource::Kind::Free;
    if (!e.drawable) return;
    e.centre = glm::vec3(model * glm::vec4(source.centre, 1.0f));
    // The longest axis of the model matrix, so the sphere still holds the mesh under uneven
    // scaling: a box scaled by (1, 2, 4) gets 0.866 * 4 + 1 = 4.46.
    const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                            glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                            glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
    e.radius = source.radius * scale + 1.0f; // a metre of slack for the sea's waves
    e.transparent = m.renderQueue >= 3000 || m.colour.a < 0.999f;
    // The ground receives shadows but casts none: a height field would fill the whole shadow map for the
    // little self-shadowing of its slopes.
    const bool casts = r.castShadows && !e.transparent && e.shader != ShaderKind::Sea &&
                       source.kind != MeshSource::Kind::Heightfield;
    // Clamped before packing: queues below 0 sort as 0 and those above 4095 as 4095.
    const auto q = static_cast<std::uint64_t>(std::clamp(m.renderQueue, 0, 4095));
    const auto shader = static_cast<std::uint64_t>(e.shader);
    // This part of the key lasts until the entry is placed again. What depends on the camera
    // (depth, farness, shadowOnly) is added by addRenderer each frame.
    if (!e.transparent)
        e.key = SortKey::Opaque::queue.put(q) | SortKey::Opaque::shader.put(shader) |
                SortKey::Opaque::texture.put(e.texture) | SortKey::Opaque::mesh.put(mesh) |
                SortKey::Opaque::noShadow.put(!casts);
    else
        e.key = SortKey::transparent.put(1) | SortKey::Transparent::queue.put(q) |
                SortKey::Transparent::shader.put(shader) | SortKey::Transparent::texture.put(e.texture) |
                SortKey::Transparent::mesh.put(mesh);
    e.item = DrawItem{};
    e.item.mesh = mesh;
    e.item.texture = e.texture;
    e.item.shader = e.shader;
    e.item.castShadows = casts;
    e.instance = DrawInstance{model, m.colour};
}

void RenderWorld::addRenderer(Entry& e, std::uint32_t index) {
    if (!refresh(e)) return;
    bool inView = false;
    // Being in one visible view is enough, since all views share one item list.
    for (std::size_t f = 0; f < frustums_.size() && !inView; f += 6)
        inView = sphereInside(&frustums_[f], e.centre, e.radius);
    // Out of view, a caster still shadows what is in view when the sun's frustum holds it.
    const bool shadowOnly = !inView && packet_.light.shadows && e.item.castShadows &&
                            sphereInside(lightFrustum_, e.centre, e.radius);
    // Counts what is out of view, including casters that are still kept for their shadows.
    if (!inView) ++packet_.culled;
    if (!inView && !shadowOnly) return;
    const FrameView& top = packet_.views.back();
    // Depth along the top view's axis as a fraction of its far distance: 50 units ahead with a
    // farClip of 200 is 0.25. Anything behind the eye counts as 0.
    const float depth =
        std::clamp(glm::dot(e.centre - top.eye, top.forward) / std::max(top.farClip, 1.0f), 0.0f, 1.0f);
    DrawItem item = e.item;
    if (!e.transparent) {
        // Among opaque items whose keys are otherwise equal, the nearer sorts first.
        const auto d = static_cast<std::uint64_t>(depth * static_cast<float>(SortKey::Opaque::depth.max()));
        item.key = e.key | SortKey::Opaque::shadowOnly.put(shadowOnly) | SortKey::Opaque::depth.put(d);
    } else {
        const std::uint64_t far = SortKey::Transparent::farness.max();
        const auto d = static_cast<std::uint64_t>(depth * static_cast<float>(far));
        // Subtracted from the maximum, so the farthest surface gets the smallest value and is
        // drawn first.
        item.key = e.key | SortKey::Transparent::farness.put(far - d);
    }
    item.instance = index; // the renderer's entry, until the sort puts its instance in item order
    stage(item);
}

void RenderWorld::stage(const DrawItem& item) {
    // The index is the size before the push, so it names the item about to be added. Both lists
    // must be filled and cleared together.
    order_.push_back(Ordered{item.key, static_cast<std::uint32_t>(staged_.size())});
    staged_.push_back(item);
}

void RenderWorld::addParticles(const ParticleEffect& effect) {
    const std::size_t count = effect.particleCount();
    // Written as a negation so that a size that is not a number is refused too.
    if (count == 0 || !(effect.size > 0.0f)) return;
    const FrameView& top = packet_.views.back();
    // Camera-facing: the quad's corners along the view's right and up axes.
    const glm::vec3 right = glm::vec3(glm::transpose(top.view)[0]);
    // A view matrix holds the camera's world axes in its rows; the transpose brings them out as
    // columns.
    const glm::vec3 up = glm::vec3(glm::transpose(top.view)[1]);
    const glm::mat4 emitter = effect.transform().localToWorld();
    const glm::mat3 axes = glm::mat3(emitter);
    const double now = effect.time().time();
    ParticleBatch batch;
    batch.firstVertex = static_cast<std::uint32_t>(packet_.particleVertices.size());
    glm::vec3 lo{1e30f}, hi{-1e30f};
    for (std::size_t i = 0; i < count; ++i) {
        const ParticleEffect::Particle& p = effect.particle(i);
        const float age = static_cast<float>(now - p.born);
        // Normalised because the emitter's axes carry its scale, which would otherwise change the
        // speed.
        const glm::vec3 dir = glm::normalize(axes * ParticleEffect::directionOf(p.spread));
        const glm::vec3 origin =
            effect.worldSpace ? p.origin : glm::vec3(emitter * glm::vec4(p.origin, 1.0f));
        // The position follows from the age alone, so a change of speed or of the emitter's
        // rotation also shifts particles already in flight.
        const glm::vec3 at = origin + dir * effect.speed * age;
        const float half = effect.size * 0.5f;
        ParticleVertex v;
        packColour(effect.colourAt(age), v.colour);
        const glm::vec2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const glm::vec2& c : corners) {
            v.position = at + (right * c.x + up * c.y) * half;
            v.corner = c;
            packet_.particleVertices.push_back(v);
        }
        // The bounds are of the particles' centres. A corner lies 0.707 of the size from its
        // centre, which the full size added to the radius covers.
        lo = glm::min(lo, at);
        hi = glm::max(hi, at);
    }
    batch.quadCount = static_cast<std::uint32_t>(count);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f + effect.size;
    bool inView = false;
    for (std::size_t f = 0; f < frustums_.size() && !inView; f += 6)
        inView = sphereInside(&frustums_[f], centre, radius);
    if (!inView) {
        // The vertices were written before the bounds were known; out of view, they are taken back
        // and no batch is made.
        packet_.particleVertices.resize(batch.firstVertex);
        ++packet_.culled;
        return;
    }
    const float depth =
        std::clamp(glm::dot(centre - top.eye, top.forward) / std::max(top.farClip, 1.0f), 0.0f, 1.0f);
    const std::uint64_t far = SortKey::Transparent::farness.max();
    DrawItem item;
    item.kind = DrawItem::Kind::Particles;
    item.shader = ShaderKind::Particles;
    // Particles sort as queue 3000, the value from which materials count as see-through, so
    // farness orders them among the surfaces of that queue.
    item.key =
        SortKey::transparent.put(1) | SortKey::Transparent::queue.put(3000) |
        SortKey::Transparent::farness.put(far - static_cast<std::uint64_t>(depth * static_cast<float>(far))) |
        SortKey::Transparent::shader.put(static_cast<std::uint64_t>(ShaderKind::Particles));
    // Here `instance` is the batch's index; sortItems rewrites it for meshes only.
    item.instance = static_cast<std::uint32_t>(packet_.particleBatches.size());
    packet_.particleBatches.push_back(batch);
    stage(item);
}

void RenderWorld::sortItems() {
    // The keys sort with the index of their item alongside, which orders the items as sorting the items
    // themselves by key would; each item then takes its place, and a renderer's instance follows it.
    std::sort(order_.begin(), order_.end(), [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
    packet_.items.clear();
    packet_.instances.clear();
    packet_.opaqueCount = packet_.opaqueInView = 0;
    for (const Ordered& o : order_) {
        DrawItem item = staged_[o.index];
        if (item.kind == DrawItem::Kind::Mesh) {
            // Until now `instance` held the index of the renderer's entry. Copying the matrices in
            // sorted order puts neighbouring mesh items' instances side by side.
            packet_.instances.push_back(renderers_[item.instance].instance);
            item.instance = static_cast<std::uint32_t>(packet_.instances.size() - 1);
        }
        if (!SortKey::transparent.get(item.key)) {
            // Items drawn only into the shadow map count as opaque but not as in view.
            ++packet_.opaqueCount;
            if (!SortKey::Opaque::shadowOnly.get(item.key)) ++packet_.opaqueInView;
        }
        packet_.items.push_back(item);
    }
}

const FramePacket& RenderWorld::buildPacket(glm::ivec2 viewport, const PacketOptions& options) {
    // At least one pixel each way, so a window shrunk to nothing still gives a valid aspect.
    viewport = glm::max(viewport, glm::ivec2(1));
    packet_.viewportPixels = viewport;
    packet_.items.clear();
    packet_.instances.clear();
    packet_.particleVertices.clear();
    packet_.particleBatches.clear();
    packet_.culled = 0;
    staged_.clear();
    order_.clear();
    // Wrapped at 10000 s, because a float loses fine steps as it grows; just below that it still
    // resolves about a millisecond.
    packet_.time = static_cast<float>(std::fmod(engine().clock.unscaledTime(), 10000.0));
    // The order matters: buildLight reads the last view, and addRenderer needs the view frustums
    // and the light's.
    buildViews(viewport);
    buildLight(options);
    lastParent_ = nullptr;
    // A new stamp forgets the last build's placements (all of them, should the count wrap around).
    if (++stamp_ == 0) {
        placed_.assign(placed_.size(), Placed{});
        stamp_ = 1;
    }
    placedCount_ = 0;
    // The entry index stays valid until sortItems has run, so nothing may be added or removed
    // during a build.
    for (std::size_t i = 0; i < liveRenderers_; ++i)
        addRenderer(renderers_[i], static_cast<std::uint32_t>(i));
    for (const ParticleEffect* effect : effects_)
        addParticles(*effect);
    sortItems();
    packet_.ui.clear();
    if (overlay_) {
        // Without a positive screen size from the options, the overlay is laid out in viewport
        // pixels.
        const glm::vec2 screen =
            options.screen.x > 0.0f && options.screen.y > 0.0f ? options.screen : glm::vec2(viewport);
        packet_.ui.screen = screen;
        overlay_->paintOverlay(packet_.views.back(), screen, packet_.ui);
    }
    // The packet is this object's own and is overwritten by the next build, so the caller must
    // finish with it before then.
    return packet_;
}
