/*
 * Checks the rotation helpers on bare vectors first, then the same conventions through trees of
 * scene objects. The tree tests build their own TestEngine, set a local or world placement and
 * read the other one back, so parent scale, rotation and offset have to combine in the right
 * order. Expected values are worked out by hand and compared within a tolerance, since they pass
 * through floating-point trigonometry. In the watcher test the running count carries over from
 * step to step, so the order of its moves matters.
 */
#include "platform/core/Engine.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
void expectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
} // namespace

TEST(Transform, EulerAnglesHaveHeadingOutermost) {
    // Heading 90 turns forward (+Z) onto +X; pitch 90 turns forward down onto -Y.
    expectVec(quatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    expectVec(quatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    // Roll 90 turns right (+X) onto up (+Y).
    expectVec(quatFromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
    // With heading outermost, pitch is applied in the turned frame: heading 90 then pitch 30 leans forward
    // (+X) down.
    const glm::vec3 f = quatFromEuler({30, 90, 0}) * glm::vec3(0, 0, 1);
    // cos 30 = 0.866 stays along +X and sin 30 = 0.5 goes down. With pitch outermost the result
    // would be (1, 0, 0), because pitch turns about X and leaves +X where it is.
    expectVec(f, {std::cos(glm::radians(30.0f)), -0.5f, 0});
}

TEST(Transform, EulerRoundTripsIntoZeroTo360) {
    // The negative angles cannot come back as given, since results must lie in [0, 360). A pitch
    // of 89 is close to 90, where heading and roll begin to merge.
    const glm::vec3 cases[] = {{10, 20, 30}, {-10, 200, 5}, {45, -90, 170}, {0, 0, 0}, {89, 10, 20}};
    for (const glm::vec3& e : cases) {
        const glm::quat q = quatFromEuler(e);
        const glm::vec3 back = eulerFromQuat(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        const glm::quat again = quatFromEuler(back);
        // Different angle triples can name one rotation, so the rotations are compared and not the
        // angles. q and -q are also the same rotation, hence the absolute value of the dot
        // product.
        EXPECT_NEAR(std::fabs(glm::dot(q, again)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, WorldPlacementThroughRotatedScaledParents) {
    TestEngine engine;
    SceneObject& parent = engine.createObject("parent");
    parent.transform.setLocalPosition({10, 0, 0});
    parent.transform.setLocalEulerAngles({0, 90, 0});
    parent.transform.setLocalScale({2, 2, 2});
    SceneObject& child = engine.createObject("child", &parent);
    child.transform.setLocalPosition({0, 0, 1});
    // The child's +Z offset of 1 is doubled by the scale, turned onto +X by the heading, then
    // added to 10.
    expectVec(child.transform.position(), {12, 0, 0});
    expectVec(child.transform.forward(), {1, 0, 0});
    expectVec(child.transform.lossyScale(), {2, 2, 2});
    child.transform.setPosition({10, 4, 0});
    // The world offset from the parent is (0, 4, 0). Heading leaves Y alone and the scale of 2
    // halves it.
    expectVec(child.transform.localPosition(), {0, 2, 0});
    expectVec(parent.transform.inverseTransformPoint(parent.transform.transformPoint({1, 2, 3})), {1, 2, 3});
}

TEST(Transform, ReparentingKeepsWorldPlacement) {
    TestEngine engine;
    SceneObject& a = engine.createObject("a");
    a.transform.setLocalPosition({5, 0, 0});
    a.transform.setLocalEulerAngles({0, 45, 0});
    a.transform.setLocalScale({2, 1, 1});
    SceneObject& b = engine.createObject("b");
    b.transform.setPosition({1, 2, 3});
    b.transform.setEulerAngles({0, 10, 0});
    b.setParent(&a);
    expectVec(b.transform.position(), {1, 2, 3});
    EXPECT_NEAR(b.transform.eulerAngles().y, 10.0f, 1e-3f);
    EXPECT_EQ(b.path(), "/a/b");
    b.setParent(nullptr);
    expectVec(b.transform.position(), {1, 2, 3});
    EXPECT_EQ(b.parent(), nullptr);
    // Keeping the local placement instead.
    b.setParent(&a, false);
    // The local numbers b had as a root object are kept, so they now count in a's turned and
    // stretched frame.
    expectVec(b.transform.localPosition(), {1, 2, 3});
    // No cycles.
    a.setParent(&b);
    // b is a's child here, so the request is ignored and a stays a root.
    EXPECT_EQ(a.parent(), nullptr);
}

TEST(Transform, LookRotationPointsForwardAlongDirection) {
    // (1, 1, 1) is not of unit length, and straight up and down are parallel to the vertical axis,
    // where a cross product with it vanishes.
    const glm::vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (const glm::vec3& d : dirs)
        expectVec(lookRotation(d) * glm::vec3(0, 0, 1), glm::normalize(d));
}

TEST(Transform, WatchersHearMovesOfTheirTransformAndItsAncestorsOnly) {
    struct Counter : TransformWatcher {
        int moves = 0, reparents = 0;
        void transformMoved(bool reparented) override { ++(reparented ? reparents : moves); }
    };
    TestEngine engine;
    SceneObject& root = engine.createObject("Root");
    SceneObject& mid = engine.createObject("Mid", &root);
    SceneObject& leaf = engine.createObject("Leaf", &mid);
    SceneObject& sibling = engine.createObject("Sibling", &root);
    SceneObject& elsewhere = engine.createObject("Elsewhere");
    Counter c;
    leaf.transform.watch(c);
    leaf.transform.setLocalPosition({1, 0, 0});
    mid.transform.setLocalScale({2, 2, 2});
    root.transform.setEulerAngles({0, 30, 0});
    sibling.transform.setPosition({5, 0, 0}); // not above the leaf
    elsewhere.transform.setPosition({5, 0, 0});
    // One call each for the leaf, its parent and its grandparent.
    EXPECT_EQ(c.moves, 3);
    mid.setParent(&elsewhere);
    EXPECT_EQ(c.reparents, 1);
    elsewhere.transform.setPosition({0, 1, 0}); // its new ancestor
    root.transform.setPosition({0, 1, 0});      // no longer one
    // Keeping its world placement, setParent made three local changes; then the new ancestor moved.
    EXPECT_EQ(c.moves, 3 + 3 + 1);
    leaf.transform.unwatch(c);
    elsewhere.transform.setPosition({0, 2, 0});
    EXPECT_EQ(c.moves, 7);
}
