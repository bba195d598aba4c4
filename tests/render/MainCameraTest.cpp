#include "platform/render/Camera.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

// The main camera is looked up when asked: the first enabled camera on an active object marked main.
TEST(MainCamera, FollowsCamerasThatAreSwitchedOnAndOff) {
    TestEngine engine;
    EXPECT_EQ(Camera::main(engine), nullptr);
    Camera& side = engine.createObject("Side").add<Camera>();
    EXPECT_EQ(Camera::main(engine), nullptr); // not marked main
    SceneObject& aObject = engine.createObject("A");
    Camera& a = aObject.add<Camera>();
    a.isMain = true;
    SceneObject& bObject = engine.createObject("B");
    Camera& b = bObject.add<Camera>();
    b.isMain = true;
    bObject.setActive(false);
    EXPECT_EQ(Camera::main(engine), &a);

    aObject.setActive(false); // the level swaps its cameras
    bObject.setActive(true);
    EXPECT_EQ(Camera::main(engine), &b);
    b.setEnabled(false);
    EXPECT_EQ(Camera::main(engine), nullptr);
    side.isMain = true;
    EXPECT_EQ(Camera::main(engine), &side);
    engine.destroy(side.object());
    aObject.setActive(true);
    EXPECT_EQ(Camera::main(engine), &a);
}
