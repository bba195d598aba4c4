// spritegen: makes the game's interface sprites (icons, round buttons, page dots, the pedals with their
// arrows, the steering arrows and wheel, the water craft's stick, panels, the stars) as white shapes on
// transparent PNGs, at the sizes content/sprites/sprites.json declares, so a widget's colour tints them and
// its layout stays the same.
//
//     spritegen                 writes them into the repository's content/sprites/, and the application's
//                               icon (in colour: sky, sun, sea and sand) as content/icons/shoreline.png
//     spritegen FOLDER          writes them all into FOLDER instead (created when missing)
//     spritegen --app-icons FOLDER   writes the same icon for the installed web app at 192 and 512 pixels
//                                    (icon-192.png, icon-512.png; the browser build's apps/web/icons/)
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
/** A five-pointed star of outer radius `r`, its inner corners at `inner` times that (points up). */
float star(float x, float y, float r, float inner) {
    const float k1x = 0.809016994f, k1y = -0.587785252f; // cos and sin of -36 degrees
    const float k2x = -k1x, k2y = k1y;
    x = std::fabs(x);
    float d = std::max(k1x * x + k1y * y, 0.0f);
    x -= 2.0f * d * k1x;
    y -= 2.0f * d * k1y;
    d = std::max(k2x * x + k2y * y, 0.0f);
    x -= 2.0f * d * k2x;
    y -= 2.0f * d * k2y;
    x = std::fabs(x);
    y -= r;
    const float bax = inner * -k1y, bay = inner * k1x - 1.0f;
    const float h = std::clamp((x * bax + y * bay) / (bax * bax + bay * bay), 0.0f, r);
    const float ex = x - bax * h, ey = y - bay * h;
    const float side = y * bax - x * bay;
    return std::sqrt(ex * ex + ey * ey) * (side > 0.0f ? 1.0f : -1.0f);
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
        {"Star", 64, 64, [](float x, float y) { return star(x, y + 0.08f, 0.92f, 0.45f); }},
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
/** The application's icon, 256 x 256: a rounded tile of sky with a sun, the sea with a wave, and a beach. */
std::vector<std::uint8_t> appIcon(int size) {
    struct Colour {
        float r, g, b;
    };
    const auto mix = [](Colour a, Colour b, float t) {
        return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    };
    const Colour skyTop{0.33f, 0.62f, 0.90f}, skyLow{0.72f, 0.87f, 0.98f}, sun{1.0f, 0.80f, 0.26f},
        sea{0.07f, 0.36f, 0.60f}, foam{0.93f, 0.97f, 1.0f}, sand{0.95f, 0.80f, 0.52f};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    const float pixel = 2.0f / static_cast<float>(size);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i) {
            const float x = 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(size) - 1.0f;
            const float y = 1.0f - 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
            Colour c = mix(skyLow, skyTop, std::clamp(y, 0.0f, 1.0f));
            c = mix(c, sun, edge(circle(x - 0.38f, y - 0.45f, 0.24f), pixel));
            const float waterLine = 0.02f + 0.05f * std::sin(6.0f * x);
            c = mix(c, sea, edge(y - waterLine, pixel));
            const float wave = std::fabs(y - (-0.22f + 0.04f * std::sin(7.0f * x + 1.0f))) - 0.035f;
            c = mix(c, foam, edge(wave, pixel) * 0.9f);
            const float beach = y - (-0.42f - 0.22f * x);
            c = mix(c, sand, edge(beach, pixel));
            const float cover = edge(box(x, y, 0.96f, 0.96f, 0.22f), pixel);
            const std::size_t at = (static_cast<std::size_t>(j) * size + i) * 4;
            rgba[at] = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
            rgba[at + 1] = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
            rgba[at + 2] = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
            rgba[at + 3] = static_cast<std::uint8_t>(std::lround(cover * 255.0f));
        }
    return rgba;
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--app-icons") {
        std::error_code ec;
        std::filesystem::create_directories(argv[2], ec);
        for (const int size : {192, 512}) {
            const std::string path =
                (std::filesystem::path(argv[2]) / ("icon-" + std::to_string(size) + ".png")).string();
            if (!stbi_write_png(path.c_str(), size, size, 4, appIcon(size).data(), size * 4)) {
                std::cerr << "spritegen: cannot write " << path << "\n";
                return 1;
            }
            std::cout << path << "\n";
        }
        return 0;
    }
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: spritegen [FOLDER] | spritegen --app-icons FOLDER\n";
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
    const std::filesystem::path iconFolder =
        argc == 2 ? folder : std::filesystem::path(SHORELINE_CONTENT_DIR) / "icons";
    std::filesystem::create_directories(iconFolder, ec);
    const std::string iconPath = (iconFolder / "shoreline.png").string();
    constexpr int iconSize = 256;
    if (!stbi_write_png(iconPath.c_str(), iconSize, iconSize, 4, appIcon(iconSize).data(), iconSize * 4)) {
        std::cerr << "spritegen: cannot write " << iconPath << "\n";
        return 1;
    }
    std::cout << iconPath << "\n";
    return 0;
}
