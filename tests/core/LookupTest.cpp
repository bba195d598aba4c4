/*
 * Builds a small object tree and checks the ways to find behaviours and objects in it: on the
 * object itself, up through its parents, down its subtree, across the scene, by name and by path.
 * An inactive branch shows which searches skip such objects. The second test checks that a
 * reference goes empty when its scene is replaced.
 */
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
struct Marker : Behaviour {};
struct SpecialMarker : Marker {};
} // namespace

TEST(Lookup, OwnAncestorsSubtreeAndScene) {
    TestEngine engine;
    SceneObject& root = engine.createObject("Root");
    SceneObject& mid = engine.createObject("Mid", &root);
    SceneObject& leaf = engine.createObject("Leaf", &mid);
    SceneObject& hidden = engine.createObject("Hidden", &root);
    auto& rootMarker = root.add<Marker>();
    auto& hiddenMarker = hidden.add<SpecialMarker>();
    hidden.setActive(false);

    // get looks at the object alone; the marker two levels up is found by getInParent.
    EXPECT_EQ(leaf.get<Marker>(), nullptr);
    EXPECT_EQ(leaf.getInParent<Marker>(), &rootMarker);
    EXPECT_EQ(root.getInChildren<SpecialMarker>(), nullptr); // inactive skipped
    EXPECT_EQ(root.getInChildren<SpecialMarker>(true), &hiddenMarker);
    std::vector<Marker*> all;
    root.getAllInChildren<Marker>(all, true);
    // The search includes the object it starts from: Root's own Marker and the SpecialMarker on
    // Hidden make two.
    EXPECT_EQ(all.size(), 2u); // a derived kind counts as its base
    EXPECT_EQ(engine.findFirst<SpecialMarker>(), nullptr);
    EXPECT_EQ(engine.findFirst<SpecialMarker>(true), &hiddenMarker);

    EXPECT_EQ(engine.findActiveByName("Leaf"), &leaf);
    EXPECT_EQ(engine.findActiveByName("Hidden"), nullptr);
    EXPECT_EQ(engine.findObject("/Root/Mid/Leaf"), &leaf);
    EXPECT_EQ(engine.findObject("/Root/Hidden"), &hidden); // paths find inactive objects too
    EXPECT_EQ(engine.findObject("/Root/Nope"), nullptr);
    EXPECT_EQ(root.findChild("Mid/Leaf"), &leaf);
    leaf.setSiblingIndex(0);
    mid.setSiblingIndex(5);
    // Mid was child 0 and Hidden child 1. Index 5 is past the end, so Mid lands in the last place,
    // 1.
    EXPECT_EQ(root.child(1), &mid);
}

TEST(Lookup, ProcessWideSlotReadsAbsentOnceItsSceneHasGone) {
    TestEngine engine;
    auto scene = engine.makeScene("Menu", 0);
    SceneObject& o = scene->createObject("Controller");
    Marker& m = o.add<Marker>();
    engine.replaceScene(std::move(scene));
    Ref<Marker> slot(m);
    EXPECT_TRUE(slot);
    engine.replaceScene(engine.makeScene("Level", 1));
    EXPECT_FALSE(slot);
    EXPECT_EQ(slot.get(), nullptr);
}
