// ads_check: a test panel with one button per ad network. Each network button records its flag in the
// stored settings once, until "Reset" or the panel's next start; nothing in the game reads these keys.
#pragma once

#include <string>

#include "platform/core/SceneObject.h"

class ads_check : public Behaviour {
public:
    bool vidra_bool = false;
    bool heyzap_bool = false;
    bool chartboost_bool = false;

    void describe(Describer& d) override;
    void onStart() override;

    /** "Vidra", "Vungle", "Chartboost" or "Reset", compared exactly; any other text does nothing. */
    void On_Button(const std::string& Button);

private:
    void reset();
};
