// mapgen: draws the minimap of the beach island, top-down, from the world the levels are played in.
//
//     mapgen                 writes content/sprites/MiniMap.png of the repository
//     mapgen FILE            writes FILE instead
//
// It loads prefabs/world/BeachIsland.json into a headless engine and, for each pixel, casts a ray straight
// down through the physics world: the ground (tagged "Terrain") is coloured by its height (sand, grass,
// rock) and shaded by its slope, ground below the sea's surface and the sea floor by the water's depth,
// and any other solid (a hut, a pier, a palm) as a prop. The picture covers `mapMetres` square of the
// world: x from -mapMetres / 2 to mapMetres / 2 and z from -originShare * mapMetres up to the rest,
// north (+z) at the top, which is the frame the levels' MiniMapRadar is laid out in (tools/levelgen:
// MAP_METRES, MAP_ORIGIN). The same world always gives the same bytes. Run it after changing the world and
// commit the file it writes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <stb_image_write.h>
#include <string>
#include <vector>

#include "game/GameEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"

namespace {
constexpr int pixels = 1024;
constexpr float mapMetres = 800.0f;
constexpr float originShare = 0.25f;
constexpr float rayTop = 200.0f;

struct Colour {
    float r, g, b;
};
Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

constexpr Colour shallow{0.38f, 0.74f, 0.82f}, deep{0.07f, 0.28f, 0.5f};
constexpr Colour sand{0.93f, 0.85f, 0.62f}, grass{0.48f, 0.66f, 0.33f}, rock{0.56f, 0.52f, 0.48f};
constexpr Colour prop{0.42f, 0.3f, 0.22f};

Colour water(float depth) {
    return mix(shallow, deep, depth / 8.0f);
}

Colour ground(float height, glm::vec3 normal) {
    Colour c = height < 1.5f ? sand : mix(grass, rock, (height - 5.0f) / 4.0f);
    if (height >= 1.5f && height < 2.5f) c = mix(sand, grass, height - 1.5f);
    // light from the north-west, a little above the horizon
    const glm::vec3 light = glm::normalize(glm::vec3(-0.5f, 0.8f, 0.4f));
    const float shade = 0.7f + 0.3f * std::max(0.0f, glm::dot(normal, light)) / light.y;
    return scale(c, std::min(shade, 1.1f));
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: mapgen [FILE]\n";
        return 2;
    }
    const std::string out =
        argc == 2 ? std::string(argv[1])
                  : (std::filesystem::path(SHORELINE_CONTENT_DIR) / "sprites" / "MiniMap.png").string();
    GameEngineOptions options;
    options.contentDir = SHORELINE_CONTENT_DIR;
    std::unique_ptr<Engine> engine = makeGameEngine(options);
    std::string error;
    auto scene = engine->service<SceneManager>().buildSceneFromText(
        R"({"objects": [{"prefab": "prefabs/world/BeachIsland.json"}]})", "mapgen.json", "Map", -1, &error);
    if (!scene) {
        std::cerr << "mapgen: the world does not load: " << error << "\n";
        return 1;
    }
    engine->replaceScene(std::move(scene));
    engine->runFrame(1.0f / 60.0f);
    // The sea's surface: where the world draws its water, the object named "ocean".
    const SceneObject* ocean = engine->findActiveByName("ocean");
    const float seaLevel = ocean ? ocean->transform.position().y : 0.0f;
    const BoxCollider* seaBox = ocean ? ocean->get<BoxCollider>() : nullptr;
    const float seaBottom = seaBox ? seaLevel + seaBox->center.y - seaBox->size.y / 2 : seaLevel;

    PhysicsWorld& physics = engine->service<PhysicsWorld>();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pixels) * pixels * 4);
    const float metre = mapMetres / static_cast<float>(pixels);
    for (int j = 0; j < pixels; ++j)
        for (int i = 0; i < pixels; ++i) {
            const float x = -mapMetres / 2 + (static_cast<float>(i) + 0.5f) * metre;
            const float z = (1.0f - originShare) * mapMetres - (static_cast<float>(j) + 0.5f) * metre;
            RaycastHit hit;
            Colour c = deep;
            if (physics.raycast({x, rayTop, z}, {0, -1, 0}, rayTop * 2, hit)) {
                const bool terrain = hit.object && hit.object->compareTag("Terrain");
                const bool sea = hit.object && hit.object->compareTag("Water");
                if (sea) {
                    // below the sea's collider: how far down the floor lies
                    RaycastHit floor;
                    const float below = seaBottom - 0.01f;
                    const bool met = physics.raycast({x, below, z}, {0, -1, 0}, rayTop, floor);
                    c = water(met ? seaLevel - floor.point.y : 8.0f);
                } else if (terrain && hit.point.y < seaLevel) {
                    c = water(seaLevel - hit.point.y);
                } else if (terrain) {
                    c = ground(hit.point.y - seaLevel, hit.normal);
                } else {
                    c = prop;
                }
            }
            const std::size_t at = (static_cast<std::size_t>(j) * pixels + i) * 4;
            rgba[at] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            rgba[at + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            rgba[at + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
            rgba[at + 3] = 255;
        }
    if (!stbi_write_png(out.c_str(), pixels, pixels, 4, rgba.data(), pixels * 4)) {
        std::cerr << "mapgen: cannot write " << out << "\n";
        return 1;
    }
    std::cout << out << "\n";
    return 0;
}
