// models_properties: on the scene object of each vehicle model of the hub. The object's name is the
// model's display name and its ownership key; `Worth` is its price in coins (0 or more: `shoreline check`
// reports a negative price).
#pragma once

#include "platform/core/SceneObject.h"

class models_properties : public Behaviour {
public:
    int Worth = 0;

    void describe(Describer& d) override;
    void checkContent(ContentCheck& check) override;
};
