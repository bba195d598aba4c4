// FramePacket: one frame as the render world hands it to a backend, with no scene object in it: the views,
// the sun and the air, the sorted draw items, the particles, and the widgets' draw list. A backend uploads
// and draws it; it never walks the scene, compares names or reads another module's components.
//
//     const FramePacket& frame = engine.service<RenderWorld>().buildPacket({1280, 720}, options);
//     for (const FrameView& v : frame.views) ...               // back to front: the last view is on top
//     for (std::size_t i = 0; i < frame.opaqueInView; ++i)     // frame.items is sorted by SortKey
//
// Meshes and textures are small ids into the render world's tables (RenderWorld::meshes(),
// RenderWorld::textures()), which say what each one is made from (a primitive, a content file, decoded
// height samples, a bitmap in memory); a backend turns each id into its own resource once. Every list is
// kept across frames, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

using MeshId = std::uint32_t;
using TextureId = std::uint32_t; // 0: none (plain white)

/** How a surface is lit; the material's `shader` text resolved once. */
enum class ShaderKind : std::uint8_t { Lit, Sea, Unlit, Particles, Count };

struct FrameView {
    glm::mat4 view{1.0f}, projection{1.0f}, viewProj{1.0f};
    glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f};
    float farClip = 1000.0f;
    /** Part of the screen it covers, as fractions: x, y of the lower-left corner, width, height. */
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
    /** True when a later view covers this one entirely: a backend may skip it. */
    bool hidden = false;
};

struct FrameLight {
    glm::vec3 toSun{0.0f, 1.0f, 0.0f};
    glm::vec3 colour{1.0f};
    /** Whether this frame draws a shadow map, and the sun's view of it. */
    bool shadows = false;
    glm::mat4 shadowViewProj{1.0f};
};

struct FrameAir {
    glm::vec3 zenith{0.0f}, horizon{0.0f}, ambient{0.0f};
    float fogStart = 0.0f, fogEnd = 0.0f;
};

struct DrawInstance {
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};
};

struct DrawItem {
    enum class Kind : std::uint8_t { Mesh, Particles };
    std::uint64_t key = 0;      // SortKey
    std::uint32_t instance = 0; // into FramePacket::instances (Mesh), or ::particleBatches (Particles)
    MeshId mesh = 0;
    TextureId texture = 0;
    ShaderKind shader = ShaderKind::Lit;
    Kind kind = Kind::Mesh;
    bool castShadows = false;
};

/** Camera-facing particle quads: four vertices each, in FramePacket::particleVertices. */
struct ParticleVertex {
    glm::vec3 position{0.0f};
    glm::vec2 corner{0.0f}; // -1..1 across the quad, for the soft round edge
    std::uint8_t colour[4] = {255, 255, 255, 255};
};
struct ParticleBatch {
    std::uint32_t firstVertex = 0, quadCount = 0;
    TextureId texture = 0;
};

/** The widgets: one vertex and index list, cut into commands where the texture or the clip changes. */
struct UiVertex {
    glm::vec2 position{0.0f}; // screen pixels, lower-left origin
    glm::vec2 uv{0.0f};
    std::uint8_t colour[4] = {255, 255, 255, 255};
};
struct UiClip {
    bool on = false;
    glm::vec2 min{0.0f}, max{0.0f}; // screen pixels
};
struct UiCommand {
    TextureId texture = 0;
    bool coverage = false; // the texture is one channel of coverage (a font), read as the alpha of white
    UiClip clip;
    std::uint32_t first = 0, count = 0; // a range of indices
};
struct UiDrawList {
    glm::vec2 screen{1.0f}; // the screen the positions are in
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiCommand> commands;
    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

struct FramePacket {
    glm::ivec2 viewportPixels{1, 1};
    std::vector<FrameView> views; // by camera depth, the last on top; never empty
    FrameLight light;
    FrameAir air;
    float time = 0.0f; // unscaled seconds (wrapped), for waves

    /** Sorted by key: opaque in view, opaque only in the shadow map, then see-through back to front. */
    std::vector<DrawItem> items;
    std::size_t opaqueInView = 0;        // items[0, opaqueInView)
    std::size_t opaqueCount = 0;         // items[0, opaqueCount): the shadow map's candidates
    std::vector<DrawInstance> instances; // in item order: a run of items is a run of instances
    std::vector<ParticleVertex> particleVertices;
    std::vector<ParticleBatch> particleBatches;
    UiDrawList ui;

    int culled = 0; // renderers outside the view
};
