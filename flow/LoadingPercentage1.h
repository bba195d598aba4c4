// LoadingPercentage1: a loading percentage display on an image. Every frame while the tap-to-continue
// loader holds a pending load it shows the load's progress as a whole percentage ("45%").
#pragma once

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/scene/AsyncLoad.h"
#include "platform/ui/Text.h"

class LoadingPercentage1 : public Behaviour {
public:
    float Fill_Amount = 0.0f;
    Ref<Text> _MyText;

    void describe(Describer& d) override;
    void onStart() override;
    void onFrame() override;

    /** "45%" for 0.457: the progress times 100, rounded down, then "%". */
    static std::string percentText(float progress);

protected:
    /** The pending load this display follows. */
    virtual const std::shared_ptr<AsyncLoad>& watched() const;
};
