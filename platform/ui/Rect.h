// Rect: an axis-aligned rectangle in a widget's own plane (lower-left corner and size, Y up).
//
//     Rect r{{-50, -20}, {100, 40}};     // 100 x 40 around its pivot
//     r.contains({10, 5});                // true
//     glm::vec2 c = r.center();           // (0, 0)
#pragma once

#include <glm/vec2.hpp>

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    /** Edges count as inside. */
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};
