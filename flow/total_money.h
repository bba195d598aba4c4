// total_money: keeps the text on its own object showing the stored coin balance, "Money", read every frame.
#pragma once

#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class total_money : public Behaviour {
public:
    /** The text on its own object, looked up before the first frame. */
    Ref<Text> mytext;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;
};
