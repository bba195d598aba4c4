// texgen: makes the game's surface textures (sand, road, grass, rock, wood) as small tileable PNGs.
//
//     texgen                    writes them into the repository's content/textures/
//     texgen FOLDER             writes them into FOLDER instead (created when missing)
//
// Each texture is a light grey pattern, at most white, that the material's colour tints: grains for sand,
// speckle for the road, blades for grass, blotches for rock and rings for wood. The same recipe always
// writes the same bytes. Run this after changing a recipe and commit the files it writes.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {
constexpr int size = 128;

/** A repeatable hash of a lattice point, 0..1. */
float hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

/** Smooth value noise that tiles every `period` lattice cells. */
float noise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        return hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

/** Octaves of noise, 0..1, tiling over the texture. */
float fractal(float u, float v, int baseCells, int seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0, cells = baseCells; octave < 4; ++octave, cells *= 2, amplitude *= 0.5f) {
        sum += amplitude *
               noise(u * static_cast<float>(cells), v * static_cast<float>(cells), cells, seed + octave);
        weight += amplitude;
    }
    return sum / weight;
}

struct Recipe {
    const char* name;
    std::function<float(float u, float v)> shade; // brightness around 1 for each texel, u and v in 0..1
};

std::vector<Recipe> recipes() {
    return {
        {"sand",
         [](float u, float v) {
             return 0.9f + 0.15f * fractal(u, v, 8, 1) +
                    0.08f * hash(static_cast<int>(u * size), static_cast<int>(v * size), 2);
         }},
        {"road",
         [](float u, float v) {
             return 0.85f + 0.1f * fractal(u, v, 4, 3) +
                    0.12f * hash(static_cast<int>(u * size), static_cast<int>(v * size), 4);
         }},
        {"grass",
         [](float u, float v) {
             return 0.8f + 0.25f * fractal(u, v, 16, 5) +
                    0.1f * hash(static_cast<int>(u * size / 2), static_cast<int>(v * size), 6);
         }},
        {"rock", [](float u, float v) { return 0.75f + 0.35f * fractal(u, v, 4, 7); }},
        {"wood",
         [](float u, float v) {
             return 0.85f + 0.15f * std::sin(6.2831853f * (8 * v + 0.6f * fractal(u, v, 2, 8)));
         }},
    };
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: texgen [FOLDER]\n";
        return 2;
    }
    const std::filesystem::path folder = argc == 2
                                             ? std::filesystem::path(argv[1])
                                             : std::filesystem::path(SHORELINE_CONTENT_DIR) / "textures";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const Recipe& r : recipes()) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float s =
                    r.shade((static_cast<float>(x) + 0.5f) / size, (static_cast<float>(y) + 0.5f) / size);
                // The shader multiplies the material's colour by the texel: 1 keeps the colour as it is.
                const auto level = static_cast<std::uint8_t>(std::lround(std::fmin(1.0f, s) * 255.0f));
                for (int c = 0; c < 3; ++c)
                    rgb[(static_cast<std::size_t>(y) * size + x) * 3 + c] = level;
            }
        const std::string path = (folder / (std::string(r.name) + ".png")).string();
        if (!stbi_write_png(path.c_str(), size, size, 3, rgb.data(), size * 3)) {
            std::cerr << "texgen: cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << "\n";
    }
    return 0;
}
