// DemoBeacon: the demo scene's lighthouse. Flash asks for a delayed call of Shine, which counts the flashes
// in the stored settings, lights the lamp and updates the sign's text; it logs what it does.
//
//     call Lighthouse DemoBeacon.Flash     # in a scenario script; "Shine 1" is logged `delay` seconds later
#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class DemoBeacon : public Behaviour {
public:
    /** Scaled seconds from Flash to Shine. */
    float delay = 0.5f;
    /** Stored key that counts the flashes. */
    std::string storeKey = "Flashes";
    /** Shown while the beacon has shone at least once. */
    Ref<SceneObject> lamp;
    /** What the sign reads: "Flashes: N". */
    std::string text;

    void describe(Describer& d) override;
    void onStart() override;

    void Flash();
    void Shine();
    /** Takes the lighthouse out of the scene. */
    void Retire();

private:
    void showCount();
};
