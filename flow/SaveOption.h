// SaveOption: the options screen's Export save and Import save buttons, where the app moves the save to and
// from a file (Device::offersSaveFiles: the browser downloads it and picks one to upload). Elsewhere the
// row is hidden: the desktop moves its save with `shoreline store export FILE` and `store import FILE`.
// The message under the buttons says what came of the last export or import (an import that does not
// validate changes nothing, and the message says why).
#pragma once

#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class SaveOption : public Behaviour {
public:
    /** The buttons and the message: shown only where the app offers save files. */
    Ref<SceneObject> row;
    Ref<Text> message;

    void describe(Describer& d) override;
    void onEnable() override;
    void onFrame() override;
    // Buttons.
    void Export();
    void Import();

private:
    std::uint64_t messagesSeen_ = 0;
};
