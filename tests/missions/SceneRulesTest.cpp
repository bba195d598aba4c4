// The content rules of the briefing and mission-scene behaviours, as `shoreline check` prints them.
#include "platform/core/ContentCheck.h"
#include "platform/scene/SceneManager.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Turns a fragment of scene JSON into the content problems found in it, and holds the briefing and
// mission-scene behaviours to an exact set of messages. The helper wraps the objects in a scene,
// builds it in the test's engine and collects the lines from the checker. The test then compares
// those lines with its expected list by text and by number, so both a lost rule and an extra
// complaint fail.
std::vector<std::string> problemsOf(TestEngine& engine, const std::string& objects) {
    std::string error;
    // The caller passes only comma-separated objects, since the enclosing array and braces are
    // added here.
    auto scene = engine.service<SceneManager>().buildSceneFromText(R"({"objects": [)" + objects + "]}",
                                                                   "test.json", "Test", -1, &error);
    // A fatal ASSERT can't be used in a function that returns a value, so a failed build is
    // recorded here and the null scene is skipped below.
    EXPECT_TRUE(scene) << error;
    std::vector<std::string> problems;
    // This path, not the name given to the builder, is the prefix the expected lines carry.
    if (scene) checkSceneContent(*scene, "content/scenes/Test.json", problems);
    return problems;
}

TEST(MissionSceneRules, EachMissingPieceIsOneLineWithFileObjectAndField) {
    TestEngine engine;
    // Writer and Fine are the controls: no expected line starts with their paths. The other seven
    // objects account for all twelve lines, Flag alone for three.
    const std::string objects = R"(
      {"name": "Briefing", "components": [{"type": "MissionObjectiveText", "fields": {"myscript": "/Writer"}}]},
      {"name": "Writer", "components": [{"type": "Text"}, {"type": "TypeWriter"}]},
      {"name": "Blank", "components": [{"type": "TypeWriter"}]},
      {"name": "Member", "components": [{"type": "CrowdController"}]},
      {"name": "Car", "components": [{"type": "CarHealthManager"}]},
      {"name": "Flag", "components": [{"type": "HiderInTime"}, {"type": "WeaponHide"}]},
      {"name": "Opening", "components": [{"type": "AnimationControl", "fields": {
         "Camera1": "/Writer", "Camera2": "/Writer", "GamePlayControl": null, "gameMenuManager": "/Writer"}}]},
      {"name": "Ragdoll", "components": [{"type": "RagdollScript"}]},
      {"name": "Fine", "components": [{"type": "Text"}, {"type": "MissionObjectiveText"}]})";
    // Adjacent literals join into one string, so only a comma ends an entry; dropping one would
    // merge two messages.
    const std::vector<std::string> wanted = {
        "content/scenes/Test.json: /Briefing: MissionObjectiveText: no Text on its object to show the "
        "mission "
        "text",
        "content/scenes/Test.json: /Briefing: MissionObjectiveText.myscript: set, but its object carries no "
        "TypeWriter: the text would show whole",
        "content/scenes/Test.json: /Blank: TypeWriter: no Text on its object to type into",
        "content/scenes/Test.json: /Member: CrowdController.myRagd: no ragdoll to take the member's place "
        "when "
        "it is hit",
        "content/scenes/Test.json: /Member: CrowdController: no Animator on its object",
        "content/scenes/Test.json: /Car: CarHealthManager.healthBar: no bar to show the health on",
        "content/scenes/Test.json: /Flag: HiderInTime: no SkinnedMeshRenderer on its object",
        "content/scenes/Test.json: /Flag: WeaponHide.animator: no animator whose state decides visibility",
        "content/scenes/Test.json: /Flag: WeaponHide: no SkinnedMeshRenderer on its object",
        "content/scenes/Test.json: /Opening: AnimationControl.GamePlayControl: no gameplay panel to show "
        "when "
        "the opening ends",
        "content/scenes/Test.json: /Opening: AnimationControl.gameMenuManager: its object carries no "
        "GameMenuManager",
        "content/scenes/Test.json: /Ragdoll: RagdollScript: no rigid bodies on or below its object to freeze",
    };
    const std::vector<std::string> got = problemsOf(engine, objects);
    // Whole lines must match, but their order is free.
    for (const std::string& line : wanted)
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << "missing: " << line;
    // Catches what the search can't: one line reported twice would still be found, but makes 13
    // against 12.
    EXPECT_EQ(got.size(), wanted.size()) << ::testing::PrintToString(got);
}

} // namespace
