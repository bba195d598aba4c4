/*
 * Plays through a chain of checkpoints built from JSON and reads back what the chain did: its
 * counter, the marker materials, the icon colours and the object shown at the end. The tests call
 * onTriggerEnter on single checkpoints themselves, so each one decides which checkpoint is entered
 * and by a collider of which tag. load() has to come first, as it installs the scene and runs the
 * frame after which the first checkpoint is armed.
 */
#include "missions/CheckPoints.h"
#include "MissionKit.h"
#include "missions/Checkpoint.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"

#include <fmt/format.h>

// A chain of `flags.size()` checkpoints; flags[i] holds the extra fields of checkpoint i's Checkpoint.
static std::string chain(const std::vector<std::string>& flags) {
    // The three lists grow in step, so index i ties checkpoint ./Ci (relative to the chain) to
    // icon /Hud/Ii and to the child Ci.
    std::string points, icons, children;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        points += fmt::format("{}\"./C{}\"", i ? ", " : "", i);
        icons += fmt::format("{}\"/Hud/I{}\"", i ? ", " : "", i);
        // Doubled braces are fmt's escape for one literal brace. flags[i] is pasted as it is
        // between the braces of "fields", so it must be JSON members without braces of their own.
        children += fmt::format(
            R"({}{{"name": "C{}", "components": [{{"type": "Checkpoint", "fields": {{{}}}}}],
                 "children": [{{"name": "Marker", "components": [{{"type": "MeshRenderer"}}]}}]}})",
            i ? ", " : "", i, flags[i]);
    }
    // Icons start out red, so a green one in a test was tinted by the chain.
    std::string hud;
    for (std::size_t i = 0; i < flags.size(); ++i)
        hud += fmt::format(
            R"({}{{"name": "I{}", "components": [{{"type": "Image", "fields": {{"color": [1, 0, 0, 1]}}}}]}})",
            i ? ", " : "", i);
    // Clear and Extra are active in this text, so a test that finds one inactive right after
    // load() knows the first frame hid it.
    return fmt::format(
        R"({{"name": "Hud", "children": [{}]}}, {{"name": "Clear"}}, {{"name": "Mid", "active": false}},
           {{"name": "Extra"}},
           {{"name": "Chain", "components": [{{"type": "CheckPoints", "fields": {{"checkPoints": [{}],
              "checkPointsIcons": [{}], "greenMaterial": "GreenMarker", "RedMaterial": "RedMarker",
              "levelClear": "/Clear", "Mid_level_point": "/Mid"}}}}], "children": [{}]}})",
        hud, points, icons, children);
}

struct CheckPointsTest : MissionKit {
    Checkpoint& point(int i) { return component<Checkpoint>(fmt::format("/Chain/C{}", i)); }
    std::string marker(int i) {
        return component<MeshRenderer>(fmt::format("/Chain/C{}/Marker", i)).sharedMaterial()->name;
    }
    bool iconShown(int i) { return object(fmt::format("/Hud/I{}", i)).activeSelf(); }
    glm::vec4 iconColour(int i) { return component<Image>(fmt::format("/Hud/I{}", i)).color; }
};

// With one checkpoint the first is also the last: a single pass must count, hide the icon, turn
// the marker red, disarm the checkpoint and show the end object.
TEST_F(CheckPointsTest, AChainOfOneEndsOnItsOnlyPass) {
    load(chain({""}));
    Collider& car = body("PlayerCar");
    EXPECT_FALSE(object("/Clear").activeSelf());
    EXPECT_TRUE(point(0).clearCheckPoint);
    EXPECT_EQ(marker(0), "GreenMarker");
    EXPECT_EQ(iconColour(0), glm::vec4(0, 1, 0, 1));
    point(0).onTriggerEnter(car);
    auto& c = component<CheckPoints>("/Chain");
    EXPECT_TRUE(object("/Clear").activeSelf());
    // Set when the chain is used up to its end; the chain that ends early in the next test leaves
    // it false.
    EXPECT_TRUE(c.stopUpdating);
    EXPECT_EQ(c.counter, 1);
    EXPECT_EQ(marker(0), "RedMarker");
    EXPECT_FALSE(iconShown(0));
    EXPECT_FALSE(point(0).clearCheckPoint);
}

TEST_F(CheckPointsTest, ALastCheckpointInTheMiddleEndsTheChainThere) {
    // Checkpoint 1 of four carries the last flag, so two passes end the chain and checkpoints 2
    // and 3 are never armed.
    load(chain({"", R"("LastCheckPoint": true, "ActiveLevelClear": "/Extra")", "", ""}));
    Collider& car = body("Player");
    EXPECT_FALSE(object("/Extra").activeSelf()); // a last checkpoint hides its object before the first frame
    point(0).onTriggerEnter(car);
    point(1).onTriggerEnter(car);
    auto& c = component<CheckPoints>("/Chain");
    EXPECT_TRUE(object("/Clear").activeSelf());
    EXPECT_FALSE(c.stopUpdating);
    EXPECT_EQ(c.counter, 2);
    EXPECT_FALSE(iconShown(1));
    EXPECT_EQ(iconColour(2), glm::vec4(0, 1, 0, 1)); // tinted, though its checkpoint never arms
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(marker(i), "RedMarker") << i;
        EXPECT_FALSE(point(i).clearCheckPoint) << i;
    }
    // A pass through a checkpoint beyond the end must change nothing: the counter remains 2 and
    // Extra remains hidden.
    point(2).onTriggerEnter(car);
    EXPECT_EQ(c.counter, 2);
    EXPECT_FALSE(object("/Extra").activeSelf());
}

TEST_F(CheckPointsTest, OnlyTheArmedCheckpointReactsAndOnlyToThePlayer) {
    load(chain({"", "", ""}));
    auto& c = component<CheckPoints>("/Chain");
    Collider& crate = body("Untagged");
    // The two conditions are tried one at a time: first the armed checkpoint with a wrong tag,
    // then the right tag on a checkpoint that is not armed yet. Neither may count.
    point(0).onTriggerEnter(crate);
    point(1).onTriggerEnter(body("PlayerCar"));
    EXPECT_EQ(c.counter, 0);
    EXPECT_TRUE(point(0).clearCheckPoint);
    point(0).onTriggerEnter(body("PlayerCar"));
    EXPECT_EQ(c.counter, 1);
    EXPECT_TRUE(point(1).clearCheckPoint);
    EXPECT_EQ(marker(1), "GreenMarker");
    EXPECT_EQ(marker(0), "RedMarker");
    EXPECT_EQ(marker(2), "RedMarker");
    EXPECT_FALSE(iconShown(0));
    EXPECT_TRUE(iconShown(1));
    EXPECT_EQ(iconColour(1), glm::vec4(0, 1, 0, 1));
    // Only the next goal is tinted; the icon after it keeps the red from the scene text.
    EXPECT_EQ(iconColour(2), glm::vec4(1, 0, 0, 1));
}

TEST_F(CheckPointsTest, AnEmptyChainWarnsAndDoesNothing) {
    load(
        R"({"name": "Clear"}, {"name": "Chain", "components": [{"type": "CheckPoints", "fields": {"levelClear": "/Clear"}}]})");
    // The object to show at the end is still hidden at the start, even though no pass can ever
    // bring it back.
    EXPECT_TRUE(logged("/Chain: the checkpoint chain has no checkpoints"));
    EXPECT_FALSE(object("/Clear").activeSelf());
    EXPECT_EQ(component<CheckPoints>("/Chain").counter, 0);
}
