#include "flow/takeScreenShot.h"

#include "flow/DeveloperControls.h"
#include "platform/core/Engine.h"
#include "platform/core/StoredSettings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"

#include <cstdint>
#include <fmt/format.h>

void takeScreenShot::describe(Describer& d) {
    d.field("resolution", resolution);
}

void takeScreenShot::onStart() {
    // Made now, so that the first keys of the scene are seen.
    engine().service<Input>();
    engine().service<Device>();
}

void takeScreenShot::onFrame() {
    const Input& in = engine().service<Input>();
    if (in.keyDown(Key::G) || in.keyDown(Key::F10)) capture();
    // The time-scale keys are the developer's; a player's R and T do nothing.
    if (!DeveloperControls::enabled(engine())) return;
    if (in.keyDown(Key::R)) time().setTimeScale(0.0f);
    if (in.keyDown(Key::T)) time().setTimeScale(1.0f);
}

void takeScreenShot::capture() {
    Device& device = engine().service<Device>();
    resolution = fmt::format("{}X{}", device.screenWidth(), device.screenHeight());
    const int32_t number = store().getInt("number", 0);
    device.captureScreenshot(fmt::format("ScreenShot-{}-{}.png", resolution, number), 3);
    store().setInt("number", static_cast<int32_t>(static_cast<int64_t>(number) + 1));
}
