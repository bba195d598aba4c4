// The scene-file examples of docs/animation.md load and behave as the page says.
#include "tests/anim/AnimTestKit.h"

#include "platform/scene/SceneManager.h"

#include <fstream>
#include <sstream>

namespace {
// Returns the json blocks of the page in order, without their fences. A page that can't be read
// gives an empty list, which the test's size check catches.
std::vector<std::string> sceneExamples() {
    std::ifstream in(std::string(SHORELINE_TEST_DIR) + "/../docs/animation.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    std::vector<std::string> out;
    for (std::size_t at = page.find("```json\n"); at != std::string::npos; at = page.find("```json\n", at)) {
        // 8 is the length of the opening fence with its line break. The search resumes at the
        // closing fence, so a block isn't found twice.
        const std::size_t begin = at + 8, end = page.find("\n```", begin);
        out.push_back(page.substr(begin, end - begin));
        at = end;
    }
    return out;
}

struct AnimationDocsTest : AnimTest {
    SceneObject& load(const std::string& text, const char* root) {
        std::string error;
        auto scene =
            engine.service<SceneManager>().buildSceneFromText(text, "docs/animation.md", "Docs", -1, &error);
        EXPECT_TRUE(scene) << error;
        // Replaces the active scene, so references into the example loaded before must not be used
        // afterwards.
        if (scene) engine.replaceScene(std::move(scene));
        return *engine.activeScene().findByPath(root);
    }
};
} // namespace

TEST_F(AnimationDocsTest, ExamplesLoadAndPlayOnUnscaledTimeWhileTheGameIsFrozen) {
    const std::vector<std::string> examples = sceneExamples();
    // Stops here on a mismatch, since both entries are indexed below; another json block on the
    // page needs this count changed.
    ASSERT_EQ(examples.size(), 2u);
    // Stays in force for both examples: on scaled time thirteen frames would advance an animator
    // by about 0.00000002 s.
    engine.clock.setTimeScale(1e-7f);

    SceneObject& panel = load(examples[0], "/Canvas/PausePanel");
    Animator& a = *panel.get<Animator>();
    SceneObject& box = *panel.findChild("Box");
    frames(1);
    EXPECT_FALSE(box.activeSelf());
    a.setBool("On", true);
    frames(13); // 0.2 s
    EXPECT_TRUE(box.activeSelf());
    EXPECT_EQ(box.transform.localScale(), glm::vec3(1, 1, 1));
    EXPECT_EQ(a.currentStateTag(), "Visible");
    a.setBool("On", false);
    frames(14);
    EXPECT_EQ(a.currentStateName(), "Hidden");
    EXPECT_FALSE(box.activeSelf());

    SceneObject& loading = load(examples[1], "/LoadingPanel");
    Animator& m = *loading.get<Animator>();
    m.setBool("isOpen", true);
    // 19/64 = 0.297 s is just short of 0.25 + 0.05 = 0.3 s; the twentieth frame reaches 0.3125 s
    // and completes the change.
    frames(19); // 0.25 s of Opening, then most of the 0.05 s into Open
    EXPECT_EQ(m.currentStateName(), "Opening");
    EXPECT_EQ(m.nextStateName(), "Open");
    frames(1);
    EXPECT_EQ(m.currentStateName(), "Open");
    m.setBool("isOpen", false);
    frames(1);
    EXPECT_EQ(m.currentStateName(), "Closing");
}
