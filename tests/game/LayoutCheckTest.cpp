/*
 * Runs the layout check on small JSON scenes, each meant to break one rule or none, and tests the
 * contrast formula by itself. The helpers build the JSON text: a button with an optional label
 * goes into one canvas. The fixture turns that text into a running scene, sets the screen size,
 * runs one frame and collects the findings as lines of text. The table test then expects either no
 * line or exactly one, so a rule that speaks up where it shouldn't fails a case just as a silent
 * rule does.
 */
#include "game/LayoutCheck.h"

#include "platform/scene/SceneManager.h"
#include "platform/ui/Ui.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

// One overlay canvas scaled from 1280 x 720, and the widgets of a case inside it.
std::string canvasWith(const std::string& children) {
    // The children are pasted in as they are, so several widgets need commas between them, as the
    // cases with two widgets show.
    return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas", "fields":
        {"referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}}], "children": [)" +
           children + "]}]}";
}

// Places a button by the offset of its middle from the middle of the canvas: x 600 and width 220
// on a 1280 wide screen span 640 + 600 - 110 = 1130 to 1350. Name and label go into the JSON
// unescaped, so neither may hold a quote or a backslash; labelColour is itself a JSON array.
std::string button(const std::string& name, float x, float y, float w, float h, const std::string& label = "",
                   const std::string& labelColour = "[0.1, 0.1, 0.1, 1]") {
    std::string b = R"({"name": ")" + name + R"(", "components": [
        {"type": "RectTransform", "fields": {"anchoredPosition": [)" +
                    std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" +
                    std::to_string(w) + ", " + std::to_string(h) + R"(]}},
        {"type": "Image", "fields": {"color": [0.95, 0.95, 0.95, 1]}}, {"type": "Button"}])";
    // The label is a child stretched over the whole button: anchors from 0 to 1 with no extra
    // size. Without a label the button gets no child and no text to check.
    if (!label.empty())
        b += R"(, "children": [{"name": "Label", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Text", "fields": {"text": ")" +
             label + R"(", "fontSize": 24, "alignment": 4, "color": )" + labelColour + "}}]}]";
    return b + "}";
}

struct LayoutCheckTest : ::testing::Test {
    TestEngine engine;

    // Returns the findings for the widgets at one screen size. Each call replaces the engine's
    // scene, so the cases don't see each other's widgets.
    std::vector<std::string> check(const std::string& children, glm::ivec2 size = {1280, 720}) {
        std::string error;
        auto scene = engine.service<SceneManager>().buildSceneFromText(canvasWith(children), "case.json",
                                                                       "Case", -1, &error);
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't stand in a
        // function that returns one. A scene that fails to build is thus a recorded failure, even
        // where the empty list below would pass as a clean layout.
        EXPECT_TRUE(scene) << error;
        std::vector<std::string> problems;
        if (!scene) return problems;
        engine.replaceScene(std::move(scene));
        // The size is set before the frame runs, so that the frame and the check after it work
        // with the size of this case.
        engine.service<Ui>().setScreenSize(glm::vec2(size));
        engine.runFrame(1.0f / 60.0f);
        checkLayoutNow(engine, "case.json", "test", problems);
        return problems;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST_F(LayoutCheckTest, EachRuleFindsItsFaultAndPassesTheMendedLayout) {
    struct Case {
        const char* what;
        std::string widgets;
        glm::ivec2 size;
        const char* finding; // a part of the one line expected, or nullptr for a clean layout
    };
    // At 1280x720 a canvas unit is one pixel. A spans y 320 to 400 and B 380 to 460, hence the
    // overlap of 220x20. Title is centred on the left edge, so half of its 600 units lie outside.
    // Black at 0.6 over even a white view leaves a grey of 0.4, about 5.7:1 against white text.
    // The last two cases differ in the cover: a picture over part of the screen is a fault, a
    // panel over all of it is not.
    const Case cases[] = {
        {"a well-made button", button("Ok", 0, 0, 220, 80, "OK"), {1280, 720}, nullptr},
        {"the same button on a small phone", button("Ok", 0, 0, 220, 80, "OK"), {780, 360}, nullptr},
        {"two buttons on top of each other",
         button("A", 0, 0, 220, 80, "A") + "," + button("B", 0, 60, 220, 80, "B"),
         {1280, 720},
         "/Canvas/A: overlap: with /Canvas/B by 220x20 pixels (test at 1280x720)"},
        {"a button one side beyond the screen",
         button("Edge", 600, 0, 220, 80, "E"),
         {1280, 720},
         "/Canvas/Edge: off screen: spans (1130, 320) to (1350, 400)"},
        {"a label that needs more lines than its button holds",
         button("Wordy", 0, 0, 160, 60, "WATCH A VIDEO FOR COINS"),
         {1280, 720},
         "/Canvas/Wordy/Label: text: \"WATCH A VIDEO FOR COINS\" takes 3 lines"},
        {"a title that runs past the screen's edge",
         R"({"name": "Title", "components": [{"type": "RectTransform", "fields":
             {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [600, 80]}},
             {"type": "Image", "fields": {"color": [0, 0, 0, 1], "raycastTarget": false}}],
           "children": [{"name": "Text", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
             {"type": "Text", "fields": {"text": "LEVEL CLEAR", "fontSize": 48, "alignment": 4, "color": [1, 1, 1, 1]}}]}]})",
         {1280, 720},
         "/Canvas/Title/Text: text: \"LEVEL CLEAR\" runs off the screen"},
        {"a button too small to hit",
         button("Tiny", 0, 0, 40, 40, "x"),
         {1280, 720},
         "/Canvas/Tiny: touch target: 40 x 40 points"},
        {"a touch target shrunk with the screen", button("Small", 0, 0, 60, 60, "s"), {3840, 2160}, nullptr},
        {"grey text on a grey button",
         button("Dim", 0, 0, 220, 80, "DIM", "[0.7, 0.7, 0.7, 1]"),
         {1280, 720},
         "/Canvas/Dim/Label: contrast: \"DIM\" stands out 1.9:1"},
        {"text straight over the 3D view",
         R"({"name": "Bare", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [300, 60]}},
             {"type": "Text", "fields": {"text": "00:30", "fontSize": 30, "alignment": 4, "color": [1, 1, 1, 1]}}]})",
         {1280, 720},
         "/Canvas/Bare: contrast: \"00:30\" stands out 1.0:1"},
        {"the same text on a dark backing",
         R"({"name": "Backing", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [320, 70]}},
             {"type": "Image", "fields": {"color": [0, 0, 0, 0.6], "raycastTarget": false}}],
           "children": [{"name": "Time", "components": [
             {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
             {"type": "Text", "fields": {"text": "00:30", "fontSize": 30, "alignment": 4, "color": [1, 1, 1, 1]}}]}]})",
         {1280, 720},
         nullptr},
        {"a button under a small picture",
         button("Hidden", 0, 0, 120, 120, "H") +
             R"(, {"name": "Map", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
                 {"type": "Image"}]})",
         {1280, 720},
         "/Canvas/Hidden: overlap: covered by /Canvas/Map at its centre"},
        {"a button under a panel that covers the screen",
         button("Behind", 0, 0, 120, 120, "B") +
             R"(, {"name": "Panel", "components": [{"type": "RectTransform", "fields":
                 {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [0, 0, 0, 1]}}]})",
         {1280, 720},
         nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> found = check(c.widgets, c.size);
        if (!c.finding) {
            EXPECT_TRUE(found.empty()) << c.what << ":\n" << joined(found);
            continue;
        }
        // Guards the found[0] below, and stops the whole test at the first case with none or
        // several findings.
        ASSERT_EQ(found.size(), 1u) << c.what << ":\n" << joined(found);
        EXPECT_NE(found[0].find(c.finding), std::string::npos) << c.what << ":\n" << found[0];
        // rfind from position 0 can match only at the start, so this asks that the line begins
        // with the file name.
        EXPECT_EQ(found[0].rfind("case.json: ", 0), 0u) << found[0];
    }
}

TEST(LayoutContrast, FollowsTheWcagFormula) {
    // (1 + 0.05) / (0 + 0.05) = 21, the highest ratio there is; swapping the two colours must not
    // change it.
    EXPECT_NEAR(contrastRatio({1, 1, 1}, {0, 0, 0}), 21.0f, 1e-3f);
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {1, 1, 1}), 21.0f, 1e-3f);
    EXPECT_NEAR(contrastRatio({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}), 1.0f, 1e-6f);
    // #767676 on white is the lightest grey that passes 4.5:1.
    EXPECT_NEAR(contrastRatio({118 / 255.0f, 118 / 255.0f, 118 / 255.0f}, {1, 1, 1}), 4.54f, 0.01f);
}

} // namespace
