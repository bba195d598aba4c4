// TriggerGameOverBoat: on a water vehicle's body, ends the run two seconds (scaled) after the body touches
// anything but the sea floor ("Terrain1") or the sea ("ocean"), told by name whatever the tag.
#pragma once

#include "platform/core/SceneObject.h"

class TriggerGameOverBoat : public Behaviour {
public:
    void describe(Describer& d) override;
    void onContact(const Contact& contact) override;
    void GameOverCall();
};
