/*
 * Checks how a change of window focus travels from the Device to behaviours. The Device stores the
 * new state at once, while behaviours hear of it during the next frame, and then only if the state
 * differs from what they last heard.
 */
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {
// Keeps the calls in order as letters, so both a repeated and a missing call show in the string.
struct FocusWatcher : Behaviour {
    std::string heard;
    void onFocusChanged(bool focused) override { heard += focused ? 'F' : 'U'; }
};
} // namespace

TEST(Focus, ChangesReachEnabledBehavioursOnceInTheNextFrame) {
    TestEngine engine;
    Device& device = engine.service<Device>();
    FocusWatcher& on = engine.createObject("On").add<FocusWatcher>();
    FocusWatcher& off = engine.createObject("Off").add<FocusWatcher>();
    off.setEnabled(false);
    SceneObject& hidden = engine.createObject("Hidden");
    FocusWatcher& inactive = hidden.add<FocusWatcher>();
    hidden.setActive(false);
    EXPECT_TRUE(device.focused());
    device.setFocused(false);
    EXPECT_EQ(on.heard, "") << "heard in the frame's input step, not at once";
    engine.runFrame(1.0f / 60);
    // The second frame would add another "U" if the state were reported per frame instead of per
    // change.
    engine.runFrame(1.0f / 60);
    EXPECT_EQ(on.heard, "U");
    device.setFocused(true);
    device.setFocused(false); // back and forth within one frame: nothing changed
    engine.runFrame(1.0f / 60);
    EXPECT_EQ(on.heard, "U");
    device.setFocused(true);
    engine.runFrame(1.0f / 60);
    EXPECT_EQ(on.heard, "UF");
    EXPECT_EQ(off.heard, "");
    EXPECT_EQ(inactive.heard, "");
}
