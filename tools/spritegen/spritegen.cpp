// spritegen: makes the game's interface sprites (icons, round buttons, page dots, the pedals with their
// arrows, the steering arrows and wheel, the water craft's stick, panels) as white shapes on transparent
// PNGs, at the sizes content/sprites/sprites.json declares, so a widget's colour tints them and its layout
// stays the same.
//
//     spritegen                 writes them into the repository's content/sprites/
//     spritegen FOLDER          writes them into FOLDER instead (created when missing)
//
// Shapes are drawn as signed distances with a one-pixel soft edge. The same recipe always writes the same
// bytes. Run this after changing a recipe and commit the files it writes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stb_image_write.h>
#include <string>
#include <vector>

namespace {
/** A shape: for a point (x, y) in -1..1 (y up), its coverage 0..1 given the size of one pixel. */
using Shape = std::function<float(float x, float y, float pixel)>;

float edge(float distance, float pixel) {
    // distance < 0 inside; a soft edge one pixel wide
    return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f);
}
float circle(float x, float y, float r) {
    return std::sqrt(x * x + y * y) - r;
}
float ring(float x, float y, float r, float width) {
    return std::fabs(std::sqrt(x * x + y * y) - r) - width / 2;
}
float box(float x, float y, float hx, float hy, float round = 0.0f) {
    const float qx = std::fabs(x) - hx + round, qy = std::fabs(y) - hy + round;
    return std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
           std::min(std::max(qx, qy), 0.0f) - round;
}
/** A segment from (ax, ay) to (bx, by) of half-width w. */
float segment(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - dx * t, ey = py - dy * t;
    return std::sqrt(ex * ex + ey * ey) - w;
}
float triangle(float x, float y) { // pointing up, inside the unit circle
    const float a = segment(x, y, 0.0f, 0.8f, -0.6f, -0.6f, 0.0f);
    const float b = segment(x, y, -0.6f, -0.6f, 0.6f, -0.6f, 0.0f);
    const float c = segment(x, y, 0.6f, -0.6f, 0.0f, 0.8f, 0.0f);
    const bool inside = y > -0.6f && (y - 0.8f) < -(1.4f / 0.6f) * std::fabs(x) + 0.0f;
    const float d = std::min({a, b, c});
    return inside ? -d : d;
}
float unite(float a, float b) {
    return std::min(a, b);
}
/** The outline of a shape at distance d, `width` wide. */
float outline(float d, float width) {
    return std::fabs(d) - width / 2;
}
/** A solid arrow head pointing along (dx, dy) (a unit axis), its tip `reach` from the centre. */
float arrowHead(float x, float y, float dx, float dy, float reach, float half) {
    // turn the point so that the arrow points up, then a triangle with its tip at (0, reach)
    const float u = x * dy - y * dx, v = x * dx + y * dy;
    const float base = reach - half * 1.6f;
    const float slope = half / (reach - base);
    const float side = std::fabs(u) - (reach - v) * slope;
    return std::max({side / std::sqrt(1.0f + slope * slope), base - v, v - reach});
}
/** An arrow (head and stem) pointing along (dx, dy). */
float arrow(float x, float y, float dx, float dy) {
    const float head = arrowHead(x, y, dx, dy, 0.6f, 0.38f);
    const float stem = segment(x, y, -dx * 0.5f, -dy * 0.5f, dx * 0.1f, dy * 0.1f, 0.12f);
    return unite(head, stem);
}
/** A pedal's outline with an arrow inside: up for the gas, down for the brake. */
float pedal(float x, float y, float dy) {
    return unite(outline(box(x, y, 0.75f, 0.95f, 0.2f), 0.1f), arrow(x, y * 1.1f, 0.0f, dy));
}
/** A round control with an arrow head pointing along (dx, 0). */
float roundArrow(float x, float y, float dx) {
    return unite(ring(x, y, 0.86f, 0.1f), arrowHead(x + dx * 0.12f, y, dx, 0.0f, 0.45f, 0.42f));
}

float wheel(float x, float y) {
    float d = ring(x, y, 0.78f, 0.2f);
    d = unite(d, circle(x, y, 0.18f));
    d = unite(d, segment(x, y, -0.75f, 0.05f, 0.75f, 0.05f, 0.07f));
    d = unite(d, segment(x, y, 0.0f, 0.0f, 0.0f, -0.75f, 0.07f));
    return d;
}

struct Recipe {
    const char* name;
    int width, height;
    std::function<float(float x, float y)> distance; // signed distance in the -1..1 square
};

std::vector<Recipe> recipes() {
    return {
        {"RoundButton", 128, 128, [](float x, float y) { return circle(x, y, 0.95f); }},
        {"PageDot", 24, 24, [](float x, float y) { return circle(x, y, 0.7f); }},
        {"PageDotSelected", 32, 32, [](float x, float y) { return circle(x, y, 0.9f); }},
        {"ButtonFace", 160, 48, [](float x, float y) { return box(x, y, 0.98f, 0.95f, 0.25f); }},
        {"IconArrows", 96, 96,
         [](float x, float y) {
             const float left = segment(x, y, -0.8f, 0.0f, -0.25f, 0.45f, 0.09f);
             const float left2 = segment(x, y, -0.8f, 0.0f, -0.25f, -0.45f, 0.09f);
             const float right = segment(x, y, 0.8f, 0.0f, 0.25f, 0.45f, 0.09f);
             const float right2 = segment(x, y, 0.8f, 0.0f, 0.25f, -0.45f, 0.09f);
             return std::min({left, left2, right, right2});
         }},
        {"IconSteeringWheel", 96, 96, [](float x, float y) { return wheel(x, y); }},
        {"SteeringWheel", 256, 256, [](float x, float y) { return wheel(x, y); }},
        {"IconTilt", 96, 96,
         [](float x, float y) {
             // a phone turned a little, with its screen cut out
             const float c = std::cos(0.35f), s = std::sin(0.35f);
             const float rx = c * x + s * y, ry = -s * x + c * y;
             return std::max(box(rx, ry, 0.35f, 0.7f, 0.12f), -box(rx, ry - 0.05f, 0.25f, 0.52f, 0.04f));
         }},
        {"PlayerArrow", 32, 32, [](float x, float y) { return triangle(x, y); }},
        {"TargetMarker", 32, 32,
         [](float x, float y) { return unite(ring(x, y, 0.7f, 0.25f), circle(x, y, 0.2f)); }},
        {"Coin", 64, 64,
         [](float x, float y) { return std::max(circle(x, y, 0.92f), -ring(x, y, 0.6f, 0.08f)); }},
        {"Lock", 64, 64,
         [](float x, float y) {
             const float body = box(x, y + 0.3f, 0.6f, 0.45f, 0.1f);
             const float shackle = std::max(ring(x, y - 0.2f, 0.38f, 0.14f), -y + 0.15f);
             return std::max(unite(body, shackle), -circle(x, y + 0.3f, 0.12f));
         }},
        {"Owned", 64, 64,
         [](float x, float y) {
             return unite(segment(x, y, -0.6f, 0.0f, -0.15f, -0.5f, 0.13f),
                          segment(x, y, -0.15f, -0.5f, 0.7f, 0.55f, 0.13f));
         }},
        {"Pedal", 128, 128,
         [](float x, float y) {
             float d = box(x, y, 0.75f, 0.95f, 0.2f);
             for (int i = -2; i <= 2; ++i)
                 d = std::max(d, -box(x, y - 0.3f * static_cast<float>(i), 0.5f, 0.05f));
             return d;
         }},
        {"CheckpointIcon", 32, 32,
         [](float x, float y) {
             // a flag on its pole
             const float pole = segment(x, y, -0.55f, -0.9f, -0.55f, 0.85f, 0.1f);
             const float flag =
                 std::max(arrowHead(x + 0.55f, y - 0.4f, 1.0f, 0.0f, 1.1f, 0.45f), 0.5f - (x + 1.05f));
             return unite(pole, flag);
         }},
        {"Panel", 256, 256, [](float x, float y) { return box(x, y, 0.98f, 0.98f, 0.12f); }},
        {"IconPause", 64, 64,
         [](float x, float y) {
             return unite(box(x + 0.36f, y, 0.17f, 0.75f), box(x - 0.36f, y, 0.17f, 0.75f));
         }},
        {"PedalGas", 128, 128, [](float x, float y) { return pedal(x, y, 1.0f); }},
        {"PedalBrake", 128, 128, [](float x, float y) { return pedal(x, y, -1.0f); }},
        {"ArrowLeft", 128, 128, [](float x, float y) { return roundArrow(x, y, -1.0f); }},
        {"ArrowRight", 128, 128, [](float x, float y) { return roundArrow(x, y, 1.0f); }},
        {"StickBase", 256, 256,
         [](float x, float y) {
             float d = ring(x, y, 0.9f, 0.07f);
             // a small arrow head at each of the four edges: the stick steers and drives
             d = unite(d, arrowHead(x, y, 0.0f, 1.0f, 0.8f, 0.1f));
             d = unite(d, arrowHead(x, y, 0.0f, -1.0f, 0.8f, 0.1f));
             d = unite(d, arrowHead(x, y, 1.0f, 0.0f, 0.8f, 0.1f));
             return unite(d, arrowHead(x, y, -1.0f, 0.0f, 0.8f, 0.1f));
         }},
        {"StickKnob", 128, 128,
         [](float x, float y) { return std::max(circle(x, y, 0.92f), -ring(x, y, 0.55f, 0.08f)); }},
        {"EdgePointer", 64, 64, [](float x, float y) { return arrowHead(x, y, 0.0f, 1.0f, 0.9f, 0.9f); }},
    };
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: spritegen [FOLDER]\n";
        return 2;
    }
    const std::filesystem::path folder =
        argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(SHORELINE_CONTENT_DIR) / "sprites";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const Recipe& r : recipes()) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(r.width) * r.height * 4);
        const float aspect = static_cast<float>(r.width) / static_cast<float>(r.height);
        const float pixel = 2.0f / static_cast<float>(std::min(r.width, r.height));
        for (int j = 0; j < r.height; ++j)
            for (int i = 0; i < r.width; ++i) {
                // -1..1 across the shorter side; the longer side reaches past 1 (a wide button).
                float x = (2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(r.width) - 1.0f);
                float y = 1.0f - 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(r.height);
                if (aspect > 1.0f && std::string(r.name) != "ButtonFace") x *= aspect;
                const float cover = edge(r.distance(x, y), pixel);
                const std::size_t at = (static_cast<std::size_t>(j) * r.width + i) * 4;
                rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
                rgba[at + 3] = static_cast<std::uint8_t>(std::lround(cover * 255.0f));
            }
        const std::string path = (folder / (std::string(r.name) + ".png")).string();
        if (!stbi_write_png(path.c_str(), r.width, r.height, 4, rgba.data(), r.width * 4)) {
            std::cerr << "spritegen: cannot write " << path << "\n";
            return 1;
        }
        std::cout << path << "\n";
    }
    return 0;
}
