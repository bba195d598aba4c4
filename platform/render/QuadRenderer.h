// QuadRenderer: a flat rectangle placed in the world, drawn with its material's texture and colour (a sprite
// standing in the scene: a ring to drive through, a marker above a pickup). The quad lies in its object's
// local X-Y plane, centred on the object, `size` wide and high in the object's own units, and faces along
// the object's forward axis (it shows from both sides).
//
//     {"type": "QuadRenderer", "fields": {"size": [4, 4], "material": {"texture": "ring", "colour": [1, 1, 0,
//     1]}}}
//
//     ring.get<QuadRenderer>()->setEnabled(false);   // hidden: it no longer draws
#pragma once

#include <glm/vec2.hpp>

#include "platform/render/Renderer.h"

class QuadRenderer : public Renderer {
public:
    glm::vec2 size{1.0f, 1.0f};

    void describe(Describer& d) override;
};
