// meshgen: makes the game's 14 vehicle models as low-poly glTF 2.0 binaries (.glb).
//
//     meshgen                   writes every model into the repository's content/meshes/vehicles/
//     meshgen FOLDER            writes them into FOLDER instead (created when missing)
//
// Each model is built from boxes, wedges and cylinders with vertex colours and one material per part.
// Its root node is "Body"; wheels are separate nodes named "Wheel_FL", "Wheel_FR", "Wheel_RL" and
// "Wheel_RR" (their local origin at the wheel's centre, the axle along x), so a renderer can turn and
// steer them. Units are metres, y up, z forward. Run this after changing a recipe and commit the files.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {
using Json = nlohmann::json;

struct Rgb {
    float r, g, b;
};

/** One coloured part: triangles with positions, normals and colours. */
struct Part {
    std::string material;
    Rgb colour;
    std::vector<float> positions, normals;
    std::vector<std::uint32_t> indices;

    void quad(const float* a, const float* b, const float* c, const float* d) {
        // Normal from the first three corners (counter-clockwise seen from outside).
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len > 0)
            for (float& x : n)
                x /= len;
        const auto base = static_cast<std::uint32_t>(positions.size() / 3);
        for (const float* p : {a, b, c, d}) {
            positions.insert(positions.end(), p, p + 3);
            normals.insert(normals.end(), n, n + 3);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
};

/**
 * A box from (x0,y0,z0) to (x1,y1,z1) whose top face is narrowed at the front by `taper` (0: a box; 1: the
 * front top edge pulled back to the rear, a wedge). Bonnets, windscreens and bows are tapered boxes.
 */
void box(Part& p, float x0, float y0, float z0, float x1, float y1, float z1, float taper = 0.0f) {
    const float zt = z1 - (z1 - z0) * taper; // front of the top face
    const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                           {x0, y1, z0}, {x1, y1, z0}, {x1, y1, zt}, {x0, y1, zt}};
    p.quad(c[0], c[1], c[2], c[3]); // bottom (facing down)
    p.quad(c[4], c[7], c[6], c[5]); // top
    p.quad(c[3], c[2], c[6], c[7]); // front
    p.quad(c[0], c[4], c[5], c[1]); // back
    p.quad(c[0], c[3], c[7], c[4]); // left
    p.quad(c[1], c[5], c[6], c[2]); // right
}

/** A cylinder along x, centred on the origin, of `radius` and `width`, with `sides` faces. */
void cylinder(Part& p, float radius, float width, int sides = 12) {
    const float h = width / 2;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
        const float y0 = radius * std::cos(a0), z0 = radius * std::sin(a0);
        const float y1 = radius * std::cos(a1), z1 = radius * std::sin(a1);
        const float q0[3] = {-h, y0, z0}, q1[3] = {h, y0, z0}, q2[3] = {h, y1, z1}, q3[3] = {-h, y1, z1};
        p.quad(q0, q3, q2, q1);
        const float c0[3] = {h, 0, 0}, c1[3] = {-h, 0, 0};
        p.quad(c0, q1, q2, c0);
        p.quad(c1, q3, q0, c1);
    }
}

struct Node {
    std::string name;
    float translation[3] = {0, 0, 0};
    std::vector<Part> parts;
};

struct Model {
    std::string file;
    std::vector<Node> nodes; // nodes[0] is "Body"; the others are its children
};

Part part(const std::string& material, Rgb colour) {
    Part p;
    p.material = material;
    p.colour = colour;
    return p;
}

constexpr Rgb glass{0.35f, 0.55f, 0.7f}, tyre{0.08f, 0.08f, 0.09f}, chrome{0.75f, 0.75f, 0.78f},
    white{0.95f, 0.95f, 0.95f}, red{0.85f, 0.1f, 0.1f};

/** Four wheels at half-track `x`, axle heights `radius`, front and rear axles at `zf` and `zr`. */
void wheels(Model& m, float x, float radius, float width, float zf, float zr) {
    const char* names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    const float xs[4] = {-x, x, -x, x}, zs[4] = {zf, zf, zr, zr};
    for (int i = 0; i < 4; ++i) {
        Node n;
        n.name = names[i];
        n.translation[0] = xs[i];
        n.translation[1] = radius;
        n.translation[2] = zs[i];
        Part t = part("Tyre", tyre);
        cylinder(t, radius, width);
        Part hub = part("Hub", chrome);
        cylinder(hub, radius * 0.5f, width * 1.05f, 8);
        n.parts = {t, hub};
        m.nodes.push_back(n);
    }
}

/** A road car: a body, a cabin with glass, four wheels. */
Model car(const std::string& file, Rgb paint, float length, float height, float cabinLength) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    Part shell = part("Paint", paint);
    const float l = length / 2;
    box(shell, -0.9f, 0.35f, -l, 0.9f, 0.95f, l, 0.0f);
    box(shell, -0.85f, 0.95f, -cabinLength / 2 - 0.3f, 0.85f, 0.95f + height, cabinLength / 2 - 0.3f, 0.25f);
    Part win = part("Glass", glass);
    box(win, -0.87f, 1.05f, -cabinLength / 2 - 0.2f, 0.87f, 0.9f + height, cabinLength / 2 - 0.35f, 0.3f);
    Part lights = part("Lights", white);
    box(lights, -0.8f, 0.6f, l - 0.02f, -0.5f, 0.75f, l + 0.03f);
    box(lights, 0.5f, 0.6f, l - 0.02f, 0.8f, 0.75f, l + 0.03f);
    body.parts = {shell, win, lights};
    m.nodes.push_back(body);
    wheels(m, 0.85f, 0.35f, 0.28f, l - 0.8f, -l + 0.8f);
    return m;
}

/** A van with a high box body (the rescue van is white with a red stripe). */
Model van(const std::string& file, Rgb paint, Rgb stripe) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    Part shell = part("Paint", paint);
    box(shell, -1.0f, 0.4f, -2.6f, 1.0f, 2.4f, 1.4f);
    box(shell, -1.0f, 0.4f, 1.4f, 1.0f, 1.6f, 2.6f, 0.3f);
    Part band = part("Stripe", stripe);
    box(band, -1.02f, 1.2f, -2.6f, 1.02f, 1.45f, 1.4f);
    Part win = part("Glass", glass);
    box(win, -0.95f, 1.6f, 1.3f, 0.95f, 2.2f, 1.9f, 0.5f);
    Part beacon = part("Beacon", red);
    box(beacon, -0.3f, 2.4f, 0.9f, 0.3f, 2.6f, 1.2f);
    body.parts = {shell, band, win, beacon};
    m.nodes.push_back(body);
    wheels(m, 0.95f, 0.4f, 0.3f, 1.7f, -1.8f);
    return m;
}

/** A jeep: high clearance, open back with a roll bar, a spare wheel. */
Model jeep(const std::string& file, Rgb paint) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    Part shell = part("Paint", paint);
    box(shell, -0.95f, 0.6f, -2.0f, 0.95f, 1.3f, 2.0f);
    box(shell, -0.9f, 1.3f, -0.3f, 0.9f, 1.4f, 1.2f, 0.0f);
    Part bar = part("RollBar", chrome);
    box(bar, -0.9f, 1.3f, -0.6f, -0.8f, 2.1f, -0.5f);
    box(bar, 0.8f, 1.3f, -0.6f, 0.9f, 2.1f, -0.5f);
    box(bar, -0.9f, 2.0f, -0.6f, 0.9f, 2.1f, -0.5f);
    Part win = part("Glass", glass);
    box(win, -0.85f, 1.4f, 1.1f, 0.85f, 1.9f, 1.2f);
    Part spare = part("Tyre", tyre);
    box(spare, -0.4f, 0.8f, -2.25f, 0.4f, 1.6f, -2.0f);
    body.parts = {shell, bar, win, spare};
    m.nodes.push_back(body);
    wheels(m, 0.95f, 0.48f, 0.38f, 1.35f, -1.35f);
    return m;
}

/** A fire truck: a long red body, a cab, and a ladder on top. */
Model fireTruck(const std::string& file) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    Part shell = part("Paint", red);
    box(shell, -1.1f, 0.5f, -3.5f, 1.1f, 2.2f, 1.8f);
    box(shell, -1.1f, 0.5f, 1.8f, 1.1f, 2.4f, 3.3f, 0.2f);
    Part win = part("Glass", glass);
    box(win, -1.05f, 1.6f, 2.6f, 1.05f, 2.3f, 3.2f, 0.3f);
    Part ladder = part("Ladder", chrome);
    box(ladder, -0.5f, 2.3f, -3.8f, -0.4f, 2.4f, 1.6f);
    box(ladder, 0.4f, 2.3f, -3.8f, 0.5f, 2.4f, 1.6f);
    for (int i = 0; i < 12; ++i) {
        const float z = -3.6f + 0.45f * i;
        box(ladder, -0.4f, 2.32f, z, 0.4f, 2.38f, z + 0.06f);
    }
    Part stripe = part("Stripe", white);
    box(stripe, -1.12f, 1.0f, -3.5f, 1.12f, 1.2f, 1.8f);
    body.parts = {shell, win, ladder, stripe};
    m.nodes.push_back(body);
    wheels(m, 1.0f, 0.5f, 0.35f, 2.4f, -2.4f);
    return m;
}

/** A boat: a hull with a pointed bow, a deck, a console and a windscreen; no wheels. */
Model boat(const std::string& file, Rgb hullColour, float length) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    const float l = length / 2;
    Part hull = part("Hull", hullColour);
    box(hull, -1.2f, 0.0f, -l, 1.2f, 0.9f, l - 1.5f);
    box(hull, -1.2f, 0.0f, l - 1.5f, 1.2f, 0.9f, l + 0.5f, 0.85f);
    Part deck = part("Deck", white);
    box(deck, -1.1f, 0.9f, -l + 0.2f, 1.1f, 0.95f, l - 1.5f);
    box(deck, -0.5f, 0.95f, -0.5f, 0.5f, 1.7f, 0.5f);
    Part win = part("Glass", glass);
    box(win, -0.6f, 1.7f, 0.3f, 0.6f, 2.1f, 0.5f);
    body.parts = {hull, deck, win};
    m.nodes.push_back(body);
    return m;
}

/** A jet ski: a short hull, a seat and handlebars. */
Model jetSki(const std::string& file, Rgb paint) {
    Model m{file, {}};
    Node body{"Body", {0, 0, 0}, {}};
    Part hull = part("Hull", paint);
    box(hull, -0.55f, 0.0f, -1.4f, 0.55f, 0.6f, 0.6f);
    box(hull, -0.55f, 0.0f, 0.6f, 0.55f, 0.6f, 1.5f, 0.8f);
    Part seat = part("Seat", tyre);
    box(seat, -0.3f, 0.6f, -1.2f, 0.3f, 0.85f, 0.1f);
    Part bars = part("Handlebars", chrome);
    box(bars, -0.1f, 0.6f, 0.3f, 0.1f, 1.1f, 0.45f);
    box(bars, -0.45f, 1.05f, 0.3f, 0.45f, 1.12f, 0.4f);
    body.parts = {hull, seat, bars};
    m.nodes.push_back(body);
    return m;
}

/** The models in the front end's page order. */
std::vector<Model> models() {
    return {
        car("page01_compact.glb", {0.9f, 0.9f, 0.92f}, 4.2f, 0.55f, 2.2f),
        car("page02_coupe.glb", {0.1f, 0.35f, 0.85f}, 4.4f, 0.45f, 1.8f),
        van("page03_rescue_van.glb", {0.97f, 0.97f, 0.97f}, {0.85f, 0.1f, 0.1f}),
        car("page04_sedan.glb", {0.15f, 0.15f, 0.18f}, 4.8f, 0.55f, 2.4f),
        jetSki("page05_jet_ski.glb", {0.95f, 0.75f, 0.05f}),
        van("page06_medic_van.glb", {0.98f, 0.98f, 0.9f}, {0.1f, 0.5f, 0.2f}),
        jeep("page07_desert_hunter.glb", {0.76f, 0.6f, 0.35f}),
        car("page08_roadster.glb", {0.9f, 0.2f, 0.1f}, 4.0f, 0.4f, 1.6f),
        boat("page09_speedboat.glb", {0.1f, 0.25f, 0.55f}, 6.0f),
        car("page10_estate.glb", {0.3f, 0.55f, 0.35f}, 4.9f, 0.6f, 2.8f),
        jeep("page11_desert_safari.glb", {0.35f, 0.4f, 0.2f}),
        fireTruck("page12_fire_truck.glb"),
        boat("page13_patrol_boat.glb", {0.9f, 0.9f, 0.9f}, 8.0f),
        car("page14_grand_tourer.glb", {0.55f, 0.1f, 0.45f}, 4.7f, 0.45f, 2.0f),
    };
}

// ---- Writing glTF binaries ----

struct Writer {
    Json doc;
    std::vector<std::uint8_t> bin;
    std::map<std::string, int> materials;

    int view(const void* data, std::size_t bytes, int target) {
        while (bin.size() % 4)
            bin.push_back(0);
        const std::size_t offset = bin.size();
        const auto* p = static_cast<const std::uint8_t*>(data);
        bin.insert(bin.end(), p, p + bytes);
        doc["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
        return static_cast<int>(doc["bufferViews"].size()) - 1;
    }
    int accessor(const std::vector<float>& v, const char* type, int components, bool bounds) {
        Json a = {{"bufferView", view(v.data(), v.size() * 4, 34962)},
                  {"componentType", 5126},
                  {"count", v.size() / components},
                  {"type", type}};
        if (bounds) {
            std::vector<float> lo(components, 1e30f), hi(components, -1e30f);
            for (std::size_t i = 0; i < v.size(); ++i) {
                lo[i % components] = std::min(lo[i % components], v[i]);
                hi[i % components] = std::max(hi[i % components], v[i]);
            }
            a["min"] = lo;
            a["max"] = hi;
        }
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    int indices(const std::vector<std::uint32_t>& v) {
        doc["accessors"].push_back({{"bufferView", view(v.data(), v.size() * 4, 34963)},
                                    {"componentType", 5125},
                                    {"count", v.size()},
                                    {"type", "SCALAR"}});
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    int material(const Part& p) {
        const std::string key = p.material + "/" + std::to_string(p.colour.r) + std::to_string(p.colour.g) +
                                std::to_string(p.colour.b);
        auto it = materials.find(key);
        if (it != materials.end()) return it->second;
        doc["materials"].push_back({{"name", p.material},
                                    {"pbrMetallicRoughness",
                                     {{"baseColorFactor", {1.0, 1.0, 1.0, 1.0}},
                                      {"metallicFactor", 0.0},
                                      {"roughnessFactor", 0.8}}}});
        const int index = static_cast<int>(doc["materials"].size()) - 1;
        materials[key] = index;
        return index;
    }
    int mesh(const Node& n) {
        Json primitives = Json::array();
        for (const Part& p : n.parts) {
            std::vector<float> colours;
            for (std::size_t i = 0; i < p.positions.size() / 3; ++i)
                colours.insert(colours.end(), {p.colour.r, p.colour.g, p.colour.b, 1.0f});
            primitives.push_back({{"attributes",
                                   {{"POSITION", accessor(p.positions, "VEC3", 3, true)},
                                    {"NORMAL", accessor(p.normals, "VEC3", 3, false)},
                                    {"COLOR_0", accessor(colours, "VEC4", 4, false)}}},
                                  {"indices", indices(p.indices)},
                                  {"material", material(p)}});
        }
        doc["meshes"].push_back({{"name", n.name}, {"primitives", primitives}});
        return static_cast<int>(doc["meshes"].size()) - 1;
    }
};

bool write(const Model& m, const std::filesystem::path& folder) {
    Writer w;
    w.doc = {{"asset", {{"version", "2.0"}, {"generator", "shoreline meshgen"}}},
             {"scene", 0},
             {"scenes", {{{"nodes", {0}}}}},
             {"nodes", Json::array()},
             {"meshes", Json::array()},
             {"materials", Json::array()},
             {"accessors", Json::array()},
             {"bufferViews", Json::array()}};
    Json children = Json::array();
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const Node& n = m.nodes[i];
        Json node = {{"name", n.name}, {"mesh", w.mesh(n)}};
        if (n.translation[0] || n.translation[1] || n.translation[2])
            node["translation"] = {n.translation[0], n.translation[1], n.translation[2]};
        w.doc["nodes"].push_back(node);
        if (i > 0) children.push_back(static_cast<int>(i));
    }
    if (!children.empty()) w.doc["nodes"][0]["children"] = children;
    while (w.bin.size() % 4)
        w.bin.push_back(0);
    w.doc["buffers"] = {{{"byteLength", w.bin.size()}}};
    std::string json = w.doc.dump();
    while (json.size() % 4)
        json.push_back(' ');
    const std::uint32_t total =
        12 + 8 + static_cast<std::uint32_t>(json.size()) + 8 + static_cast<std::uint32_t>(w.bin.size());
    std::ofstream out(folder / m.file, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    u32(0x46546C67); // "glTF"
    u32(2);
    u32(total);
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534A); // "JSON"
    out.write(json.data(), static_cast<std::streamsize>(json.size()));
    u32(static_cast<std::uint32_t>(w.bin.size()));
    u32(0x004E4942); // "BIN"
    out.write(reinterpret_cast<const char*>(w.bin.data()), static_cast<std::streamsize>(w.bin.size()));
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::cerr << "usage: meshgen [FOLDER]\n";
        return 2;
    }
    const std::filesystem::path folder =
        argc == 2 ? std::filesystem::path(argv[1])
                  : std::filesystem::path(SHORELINE_CONTENT_DIR) / "meshes" / "vehicles";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const Model& m : models()) {
        if (!write(m, folder)) {
            std::cerr << "meshgen: cannot write " << (folder / m.file).string() << "\n";
            return 1;
        }
        std::cout << (folder / m.file).string() << "\n";
    }
    return 0;
}
