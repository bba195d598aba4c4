// Taps and draws agree: the widgets' draw list follows the hit test's canvas order, also after a canvas is
// switched off and on again (it then comes to life last, so it is in front).
#include "platform/render/RenderWorld.h"
#include "tests/ui/UiFixture.h"

namespace {
struct DrawOrderTest : UiFixture {
    /** The colour of the last quad of the draw list that covers `at`: what a player sees there. */
    glm::vec4 drawnColourAt(glm::vec2 at) {
        const FramePacket& p = engine.service<RenderWorld>().buildPacket({1280, 720}, {});
        const UiDrawList& list = p.ui;
        glm::vec4 seen{-1.0f};
        for (std::size_t q = 0; q + 5 < list.indices.size(); q += 6) {
            glm::vec2 lo{1e9f}, hi{-1e9f};
            for (std::size_t k = 0; k < 6; ++k) {
                const glm::vec2 v = list.vertices[list.indices[q + k]].position;
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            if (at.x < lo.x || at.y < lo.y || at.x > hi.x || at.y > hi.y) continue;
            const std::uint8_t* c = list.vertices[list.indices[q]].colour;
            seen = glm::vec4(c[0], c[1], c[2], c[3]) / 255.0f;
        }
        return seen;
    }
};
} // namespace

TEST_F(DrawOrderTest, OverlappingCanvasesAreDrawnInTheOrderTheyAreHit) {
    // Two canvases of equal sorting order, each a button over the same middle of the screen.
    SceneObject& second = makeCanvas();
    Button& red = button("Red", {500, 300}, {300, 200});
    Button& blue = button("Blue", {500, 300}, {300, 200}, &second);
    red.object().get<Image>()->color = {1, 0, 0, 1};
    blue.object().get<Image>()->color = {0, 0, 1, 1};
    const glm::vec2 middle{650, 400};
    frame();
    const auto expectOnTop = [&](const Button& top, glm::vec4 colour) {
        EXPECT_EQ(ui.hitTest(middle).object, &top.object()) << "the tap reaches " << top.object().name;
        EXPECT_EQ(drawnColourAt(middle), colour) << "and the same widget is drawn on top";
    };
    expectOnTop(blue, {0, 0, 1, 1}); // the later canvas is in front

    // Off and on: the first canvas comes to life again, last, and is in front now.
    canvas.setActive(false);
    frame();
    EXPECT_EQ(ui.hitTest(middle).object, &blue.object());
    EXPECT_EQ(drawnColourAt(middle), glm::vec4(0, 0, 1, 1)) << "only the blue one is left";
    canvas.setActive(true);
    frame();
    expectOnTop(red, {1, 0, 0, 1});

    // The same with the canvas component switched rather than its object.
    second.get<Canvas>()->setEnabled(false);
    frame();
    second.get<Canvas>()->setEnabled(true);
    frame();
    expectOnTop(blue, {0, 0, 1, 1});

    // A higher sorting order wins over coming to life later.
    canvas.get<Canvas>()->sortingOrder = 5;
    frame();
    expectOnTop(red, {1, 0, 0, 1});
}
