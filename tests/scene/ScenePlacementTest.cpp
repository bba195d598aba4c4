// A chain of finite scales and positions can carry an object's world placement past what a float holds:
// such a scene is refused with the object named, never built at infinity.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Scene.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

namespace {
/** `depth` objects nested, each scaled by `scale` and placed at `x` in its parent. */
std::string chain(int depth, const std::string& scale, const std::string& x) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += R"({"name": "n)" + std::to_string(i) + R"(", "transform": {"position": [)" + x +
                R"(, 0, 0], "scale": [)" + scale + ", " + scale + ", " + scale + "]}";
        open += i + 1 < depth ? R"(, "children": [)" : "";
        close = (i + 1 < depth ? "]}" : "}") + close;
    }
    return R"({"objects": [)" + open + close + "]}";
}
} // namespace

TEST(ScenePlacement, AWorldPlacementBeyondAFloatIsRefused) {
    const struct {
        const char* name;
        std::string text;
        const char* says; // nullptr: the scene builds
    } cases[] = {
        {"modest nesting", chain(6, "10", "1"), nullptr},
        {"scales that multiply to infinity", chain(3, "1e20", "0"),
         "/n0/n1: transform: its world scale does not fit"},
        {"positions carried by scales", chain(3, "1e19", "1e19"),
         "transform: its world position does not fit"},
        {"an 3e38 position inside a scaled parent", chain(2, "2", "3e38"),
         "/n0/n1: transform: its world position"},
    };
    TestEngine engine;
    SceneManager& scenes = engine.service<SceneManager>();
    for (const auto& c : cases) {
        std::string error;
        const auto scene = scenes.buildSceneFromText(c.text, "content/scenes/Far.json", "Far", -1, &error);
        EXPECT_EQ(scene != nullptr, c.says == nullptr) << c.name << ": " << error;
        if (c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(error.find("content/scenes/Far.json"), std::string::npos) << c.name << ": " << error;
        }
    }
}
