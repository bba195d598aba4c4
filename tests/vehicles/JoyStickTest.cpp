/*
 * Checks how a point on the stick's background becomes a stick value.
 */
#include "vehicles/JoyStick.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(JoyStick, MapsTheBackgroundOntoAUnitDisc) {
    struct Case {
        glm::vec2 local, size, wanted;
    };
    const float r = 1.0f / std::sqrt(2.0f);
    // The offset from the centre is divided by half the size, and anything longer than 1 is cut
    // back to length 1: in 200 x 100, (150, 50) gives 50 / 100 = 0.5, and (300, 150) gives (2, 2),
    // cut to (r, r). A side of zero or less gives zero.
    const Case cases[] = {{{100, 50}, {200, 100}, {0, 0}},  {{150, 50}, {200, 100}, {0.5f, 0}},
                          {{0, 0}, {200, 100}, {-r, -r}},   {{200, 50}, {200, 100}, {1, 0}},
                          {{400, 50}, {200, 100}, {1, 0}},  {{100, 75}, {200, 100}, {0, 0.5f}},
                          {{300, 150}, {200, 100}, {r, r}}, {{10, 10}, {0, 0}, {0, 0}},
                          {{10, 10}, {0, 100}, {0, 0}},     {{10, 10}, {100, -5}, {0, 0}}};
    for (const Case& c : cases) {
        const glm::vec2 p = JoyStick::valueAt(c.local, c.size);
        EXPECT_NEAR(p.x, c.wanted.x, 1e-5f)
            << c.local.x << "," << c.local.y << " in " << c.size.x << "x" << c.size.y;
        EXPECT_NEAR(p.y, c.wanted.y, 1e-5f)
            << c.local.x << "," << c.local.y << " in " << c.size.x << "x" << c.size.y;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}
