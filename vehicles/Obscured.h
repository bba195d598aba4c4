// Obscured: forces a late draw order. Every frame each renderer on its object and below it (inactive ones
// included) gets draw-order value 2002 on its own copy of its material, except renderers whose material is
// `stoppedMaterial` itself, which are left alone (and keep sharing it).
#pragma once

#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"

class Renderer;

class Obscured : public Behaviour {
public:
    MaterialHandle stoppedMaterial;

    void describe(Describer& d) override;
    void onFrame() override;

private:
    std::vector<Renderer*> renderers_; // kept between frames, so a frame allocates nothing
};
