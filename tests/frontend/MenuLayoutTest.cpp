// The hub's main screen keeps the vehicle on view: DRIVE or BUY stands beside it and the page strip below
// it, whatever the screen's size.
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// Starts inside out, with lo far above hi, so the first point added sets both corners. A box with
// no points overlaps nothing.
struct ScreenBox {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    void add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // The comparisons are strict: boxes that only share an edge do not overlap.
    bool overlaps(const ScreenBox& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
    }
};

// A missing widget fails the test and gives an empty box. The corners are used as screen
// coordinates, to be compared with the camera's projected points.
ScreenBox widgetBox(Engine& engine, const std::string& path) {
    ScreenBox b;
    const SceneObject* o = engine.findObject(path);
    EXPECT_TRUE(o) << path;
    if (!o) return b;
    glm::vec3 c[4];
    o->get<RectTransform>()->worldCorners(c);
    for (const glm::vec3& p : c)
        b.add(glm::vec2(p));
    return b;
}

TEST(MenuLayout, TheVehicleStaysClearOfDriveBuyAndThePageStripAtEverySize) {
    // The shapes run from 4:3 (1024x768) to about 2.17:1 (780x360 and 2340x1080).
    for (const glm::vec2 size : {glm::vec2(780, 360), glm::vec2(844, 390), glm::vec2(1024, 768),
                                 glm::vec2(1280, 720), glm::vec2(2340, 1080)}) {
        TestEngine engine;
        // The size is set before the scene loads, and each size gets an engine of its own.
        engine.service<Ui>().setScreenSize(size);
        ASSERT_TRUE(engine.service<SceneManager>().load(0));
        for (const bool second : {false, true}) {
            // The second pass goes on in the same scene, one page further, where BUY is expected
            // in place of DRIVE.
            if (second) engine.findObject("/Canvas/MainScreen/Next")->get<Button>()->click();
            engine.runSeconds(4.0f); // the showroom camera settles on the model
            const std::string model = second ? "/Showroom/Velmora Coupe" : "/Showroom/Zamda CX-5";
            const SceneObject* car = engine.findObject(model);
            const Camera* camera = Camera::main(engine);
            ASSERT_TRUE(car && camera);
            // The model's extent: a car's box in its own axes (4.4 m long, 1.9 wide, 1.4 high), turned as it
            // stands.
            ScreenBox seen;
            // The three bits of k choose the side, the height and the end: k = 5 is the corner
            // (0.95, 0, 2.2).
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 corner(k & 1 ? 0.95f : -0.95f, k & 2 ? 1.4f : 0.0f, k & 4 ? 2.2f : -2.2f);
                const glm::vec3 s = camera->worldToScreenPoint(car->transform.transformPoint(corner), size);
                // A corner behind the camera has no meaningful place on the screen and would spoil
                // the box.
                ASSERT_GT(s.z, 0.0f);
                seen.add(glm::vec2(s));
            }
            const std::string where =
                model + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
            EXPECT_GE(seen.lo.x, 0.0f) << where;
            EXPECT_LE(seen.hi.x, size.x) << where;
            const char* button = second ? "/Canvas/MainScreen/Buy" : "/Canvas/MainScreen/Drive";
            EXPECT_TRUE(engine.findObject(button)->activeInHierarchy()) << where;
            EXPECT_FALSE(seen.overlaps(widgetBox(engine, button))) << where;
            EXPECT_FALSE(seen.overlaps(widgetBox(engine, "/Canvas/MainScreen/VehicleScroller"))) << where;
            EXPECT_FALSE(seen.overlaps(widgetBox(engine, "/Canvas/MainScreen/Price"))) << where;
        }
    }
}

} // namespace
