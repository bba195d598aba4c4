/*
 * Checks the two pure calculations of the minimap with tables of inputs and wanted points: world
 * position to map position, and map point to a point inside the window. Points are measured from
 * the centre, so they may be negative.
 */
#include "view/MiniMapRadar.h"

#include <gtest/gtest.h>

static void expectNear(glm::vec2 actual, glm::vec2 wanted) {
    EXPECT_NEAR(actual.x, wanted.x, 1e-3f);
    EXPECT_NEAR(actual.y, wanted.y, 1e-3f);
}

TEST(MiniMapMath, MapsWorldXAndZOntoTheMapAndCentresAZeroScale) {
    struct Case {
        glm::vec3 world;
        glm::vec2 terrainScale, mapSize, wanted;
    };
    // Each axis is world / terrain * map: 200 / 1000 * 500 = 100. World height plays no part, and
    // a zero scale gives 0 on its own axis while the other is still mapped.
    const Case cases[] = {
        {{200, 7, -100}, {1000, 1000}, {500, 500}, {100, -50}},
        {{200, 7, -100}, {1000, 500}, {500, 250}, {100, -50}},
        {{-400, 0, 300}, {2000, 1000}, {500, 500}, {-100, 150}},
        {{200, 0, -100}, {0, 1000}, {500, 500}, {0, -50}},
        {{200, 0, -100}, {0, 0}, {500, 500}, {0, 0}},
    };
    for (const Case& c : cases)
        expectNear(MiniMapRadar::mapPosition(c.world, c.terrainScale, c.mapSize), c.wanted);
}

TEST(MiniMapMath, WindowPointsArePinnedToTheCircleOrTheRectangle) {
    struct Case {
        glm::vec2 point, window;
        bool circular;
        glm::vec2 wanted;
    };
    // Rectangles pin each axis by itself to half the window's size: (300, -20) in 200 by 100
    // becomes (100, -20).
    const Case cases[] = {
        {{150, 0}, {200, 200}, true, {100, 0}},
        {{0, -80}, {200, 200}, true, {0, -80}},
        {{90, 120}, {200, 200}, true, {60, 80}}, // distance 150: drawn at 100, same direction
        {{0, 90}, {200, 100}, true, {0, 90}},    // the radius is half the width, also for a flat window
        {{300, -20}, {200, 100}, false, {100, -20}},
        {{-50, 80}, {200, 100}, false, {-50, 50}},
        {{-500, -500}, {200, 100}, false, {-100, -50}},
        {{30, 40}, {0, 0}, true, {0, 0}}, // a zero-size window: the centre
        {{30, 40}, {0, 0}, false, {0, 0}},
        {{0, 0}, {0, 0}, true, {0, 0}},
    };
    for (const Case& c : cases)
        expectNear(MiniMapRadar::clampToWindow(c.point, c.window, c.circular), c.wanted);
}
